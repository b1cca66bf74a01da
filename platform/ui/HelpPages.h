#pragma once
// The help pages compiled into the program: every HTML file under ":/help"
// names the context numbers it answers in a meta tag,
//   <meta name="context" content="107, 131205">
// and its title in <title>. Adding a page is adding such a file to
// resources/help/. "contents.html" opens the contents, which list every
// other page by title.

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform::ui {

class HelpPages {
 public:
  static const HelpPages& Instance();

  // The resource path of the page of a context number; empty when none.
  QString PageOf(int context) const;
  // The page's first context number (0 for the contents and for unknowns).
  int ContextOf(const QString& page) const;
  QString TitleOf(const QString& page) const;
  // The page's HTML; the contents page with its generated list.
  QString Html(const QString& page) const;
  // Resolves a link written in a page ("record-window.html") to a page.
  QString Resolve(const QString& link) const;

  static QString ContentsPage() { return QStringLiteral(":/help/contents.html"); }

 private:
  HelpPages();

  QHash<int, QString> byContext_;
  QHash<QString, QString> titles_;
  QHash<QString, int> firstContext_;
};

}  // namespace platform::ui
