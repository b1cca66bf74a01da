#pragma once
// The help stand-in: one window that shows the page written for a context
// number (the contents for a number without one). It is not modal; showing
// another topic reuses it, and links move between pages within it.

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextBrowser;

namespace platform::ui {

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  static HelpWindow* ShowTopic(QWidget* owner, int context);
  // The window while it exists (nullptr before the first topic).
  static HelpWindow* Current();

  // The context number asked for (which may have no page of its own), or
  // that of the page a link, Back or Contents moved to (0 for the contents).
  int Topic() const { return topic_; }
  // The resource path and the title of the page shown.
  const QString& Page() const { return page_; }
  QString Title() const;
  // The page's text as the user reads it.
  QString Text() const;
  QTextBrowser* Browser() const { return browser_; }

 private:
  explicit HelpWindow(QWidget* owner);
  void ShowPage(const QString& page, bool remember);
  void OnLink(const QUrl& link);
  void OnBack();

  QTextBrowser* browser_;
  QPushButton* back_;
  QString page_;
  QStringList history_;
  int topic_ = 0;
};

}  // namespace platform::ui
