/*
 * Turns a linked path into a picture to paint and a file to open. CreateLinkFromFile settles the
 * absolute path, a preview or a type icon, and the matching extent. Draw and DoVerb only read
 * those results, so a new item whose link was refused paints nothing and opens nothing.
 */
#include "books/ui/CorvellaContainer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include "books/StoredRecord.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/OleView.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/services/ui/FileOpener.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace {

constexpr const char* kIsProgram = "%s\nis a program. Links open documents only; it was not run.";

// Falls back from the exact type's theme icon to the generic one, then to the style's file icon
// for themes that have neither.
QIcon TypeIcon(const QFileInfo& file) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
  QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  return icon;
}

}  // namespace

CCorvellaContainer::CCorvellaContainer(CCorvellaDoc* document) : QObject(document) {}

bool CCorvellaContainer::CreateLinkFromFile(const QString& path) {
  // The limit counts bytes of the converted text, as a record stores it, not QString characters.
  if (path.isEmpty() || platform::ui::ToAnsi(path).size() > books::kMaxLinkText) return false;
  const QFileInfo file(path);
  // Previews read only regular files: a FIFO or a device would block.
  if (!platform::IsReadableRegularFile(QFile::encodeName(file.absoluteFilePath()).toStdString()))
    return false;
  m_path = file.absoluteFilePath();
  QImageReader reader(m_path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (reader.canRead() && size.isValid() && !size.isEmpty()) {
    // Scaling is set before read() so that the full-size picture need not be kept: 4000 x 3000
    // becomes 2048 x 1536.
    if (size.width() > kMaxPreviewSide || size.height() > kMaxPreviewSide) {
      size.scale(kMaxPreviewSide, kMaxPreviewSide, Qt::KeepAspectRatio);
      reader.setScaledSize(size);
    }
    m_preview = reader.read();
  }
  // A picture whose header was readable but whose decoding failed also ends up here with an icon.
  if (!m_preview.isNull()) {
    m_extent = {0, 0, m_preview.width(), m_preview.height()};
  } else {
    m_icon = TypeIcon(file);
    m_extent = {0, 0, kIconExtent, kIconExtent};
  }
  return true;
}

void CCorvellaContainer::Draw(QPainter& painter, const QRect& rect) const {
  if (rect.isEmpty()) return;
  if (!m_preview.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, m_preview);
  } else if (!m_icon.isNull()) {
    m_icon.paint(&painter, rect);
  }
}

bool CCorvellaContainer::DoVerb(int verb, COleView* view) {
  if (verb == kVerbHide || m_path.isEmpty()) return false;
  using platform::services::FileOpenResult;
  switch (platform::services::OpenWithDesktopHandler(m_path)) {
    case FileOpenResult::Opened:
      return true;
    case FileOpenResult::Program: {
      std::string text = kIsProgram;
      // The path is put in by replacement, so percent signs within it stay plain text.
      text.replace(text.find("%s"), 2, platform::ui::ToAnsi(m_path));
      platform::ShowMessageBox(platform::ui::HandleOf(view), text, platform::kApplicationTitle,
                               platform::MessageIcon::Error);
      return false;
    }
    default:
      return false;
  }
}
