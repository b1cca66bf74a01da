/*
 * Indexes the HTML help pages held in the program's resources and answers lookups by context
 * number, page and link. The constructor reads each page once and fills the maps; the text is not
 * kept, so Html reads the page again. A page is identified throughout by its resource path, such
 * as ":/help/intro.html". Instance builds the index on first use.
 */
#include "platform/ui/HelpPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

constexpr const char* kFolder = ":/help";
constexpr const char* kListMarker = "<!-- pages -->";

QString ReadPage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

const HelpPages& HelpPages::Instance() {
  static const HelpPages pages;
  return pages;
}

HelpPages::HelpPages() {
  // The match stops at the first closing tag and may run over line breaks, which simplified()
  // later turns into single spaces.
  static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression context(
      QStringLiteral("<meta\\s+name=\"context\"\\s+content=\"([^\"]*)\""));
  const QStringList names =
      QDir(QString::fromLatin1(kFolder)).entryList({QStringLiteral("*.html")}, QDir::Files);
  for (const QString& name : names) {
    const QString path = QString::fromLatin1(kFolder) + QLatin1Char('/') + name;
    const QString html = ReadPage(path);
    titles_.insert(path, title.match(html).captured(1).simplified());
    const QStringList numbers =
        context.match(html).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& number : numbers) {
      bool ok = false;
      // Base 0 lets the prefix decide: "16" and "0x10" both give 16, while "010" is octal and
      // gives 8. Parts that are not numbers are skipped.
      const int value = number.trimmed().toInt(&ok, 0);
      if (!ok) continue;
      // If two pages name the same number, the one read later wins.
      byContext_.insert(value, path);
      // Only the first number is kept for the way back: with "7, 0x10", both 7 and 16 open the
      // page, but ContextOf returns 7.
      if (!firstContext_.contains(path)) firstContext_.insert(path, value);
    }
  }
}

QString HelpPages::PageOf(int context) const {
  return byContext_.value(context);
}

int HelpPages::ContextOf(const QString& page) const {
  return firstContext_.value(page, 0);
}

QString HelpPages::TitleOf(const QString& page) const {
  return titles_.value(page);
}

QString HelpPages::Html(const QString& page) const {
  QString html = ReadPage(page);
  // Only the contents page is changed; the others are returned as read.
  if (page != ContentsPage()) return html;
  // The contents list every other page, by title.
  std::vector<std::pair<QString, QString>> entries;
  for (auto it = titles_.cbegin(); it != titles_.cend(); ++it) {
    if (it.key() != ContentsPage()) entries.emplace_back(it.value(), it.key());
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return QString::localeAwareCompare(a.first, b.first) < 0;
  });
  QString list = QStringLiteral("<ul>\n");
  for (const auto& [pageTitle, path] : entries) {
    // The link holds just the file name; Resolve puts the folder back. Both values go into one arg
    // call, so a "%2" inside a file name is not replaced by the title.
    list += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                .arg(QFileInfo(path).fileName(), pageTitle.toHtmlEscaped());
  }
  list += QStringLiteral("</ul>\n");
  // A contents page without the marker is returned unchanged.
  html.replace(QString::fromLatin1(kListMarker), list);
  return html;
}

QString HelpPages::Resolve(const QString& link) const {
  // Drops the anchor and any folder: "sub/intro.html#top" becomes "intro.html" and then
  // ":/help/intro.html". A link that is only "#top" leaves no name and gives an empty result.
  const QString name = QFileInfo(link.section(QLatin1Char('#'), 0, 0)).fileName();
  if (name.isEmpty()) return {};
  const QString path = QString::fromLatin1(kFolder) + QLatin1Char('/') + name;
  // The constructor enters every page in titles_, even one without a title, so this map also tells
  // which pages exist.
  return titles_.contains(path) ? path : QString();
}

}  // namespace platform::ui
