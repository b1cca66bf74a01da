#pragma once
// A linked file of a book, shown in a linked-files window: a preview of the
// file when it is an image, the icon of its type otherwise. Its verbs open
// the file with the desktop's handler. Items belong to their book and go
// when it closes; they are never saved with it (the record keeps only the
// path).

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include "platform/Rect.h"

class CCorvellaDoc;
class COleView;
class QPainter;
class QRect;

class CCorvellaContainer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kVerbPrimary = 0;
  static constexpr int kVerbShow = -1;
  static constexpr int kVerbOpen = -2;
  static constexpr int kVerbHide = -3;
  // The largest preview kept, in pixels on either side: a huge picture is
  // read scaled down to it.
  static constexpr int kMaxPreviewSide = 2048;
  // An icon's extent.
  static constexpr int kIconExtent = 100;

  // The book owns the item from here on.
  explicit CCorvellaContainer(CCorvellaDoc* document);

  // Links the item to a file: false (the item stays empty) when the path is
  // empty, longer than a link can be or names no readable file.
  bool CreateLinkFromFile(const QString& path);

  const QString& FilePath() const { return m_path; }
  bool IsPicture() const { return !m_preview.isNull(); }
  // Left and top 0; right the width, bottom the height.
  const platform::Rect& Extent() const { return m_extent; }
  void SetExtent(const platform::Rect& extent) { m_extent = extent; }

  // Draws the item into rect, stretched to it.
  void Draw(QPainter& painter, const QRect& rect) const;
  // Primary, show and open hand the file to its handler; hide does nothing.
  // False when nothing was opened.
  bool DoVerb(int verb, COleView* view);

 private:
  QString m_path;
  QImage m_preview;
  QIcon m_icon;
  platform::Rect m_extent{0, 0, 100, 100};
};
