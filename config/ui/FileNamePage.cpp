/*
 * Keeps one file name in step between the edit, fileName_ and a settings key, and previews the
 * start of that file. The name comes from the settings at construction, then from Browse or from
 * typing. Browse stores the name itself with the edit's signals blocked, while typing goes through
 * OnNameChange. The preview is loaded for a saved or browsed name, not for a typed one.
 */
#include "config/ui/FileNamePage.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <fstream>
#include <optional>

#include "common/Settings.h"
#include "config/ui/SheetFiles.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"

namespace config::ui {

CFileNamePage::CFileNamePage(unsigned settingsKey, QString okCaption, bool chooseNewFile,
                             QWidget* parent)
    : QWidget(parent),
      settingsKey_(settingsKey),
      okCaption_(std::move(okCaption)),
      chooseNewFile_(chooseNewFile),
      fileNameEdit_(new QLineEdit(this)),
      browseButton_(new QPushButton(QStringLiteral("Browse"), this)),
      preview_(new QPlainTextEdit(this)) {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("File"), this), 0, 0);
  layout->addWidget(fileNameEdit_, 0, 1);
  layout->addWidget(browseButton_, 0, 2);
  layout->addWidget(preview_, 1, 0, 1, 3);
  fileNameEdit_->setMaxLength(static_cast<int>(kMaxPathLength));
  browseButton_->setDefault(true);
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);

  // The saved name goes in before the signals are connected, so showing it does not write it back
  // to the settings.
  std::string last =
      CSettings().GetText(StringId::kSettingsSection, settingsKey_, {}, kMaxPathLength);
  if (!last.empty()) {
    fileName_ = last;
    const QSignalBlocker blocker(fileNameEdit_);
    fileNameEdit_->setText(platform::ui::FromAnsi(fileName_));
    LoadPreview();
  }
  connect(browseButton_, &QPushButton::clicked, this, &CFileNamePage::OnBrowse);
  connect(fileNameEdit_, &QLineEdit::textChanged, this, &CFileNamePage::OnNameChange);
}

void CFileNamePage::OnBrowse() {
  platform::ui::FileDialogRequest request;
  request.nameFilters =
      platform::ui::NameFiltersFromFilterText("Text (*.txt)|*.txt|All (*.*)|*.*|");
  request.directory = QFile::decodeName(QByteArray::fromStdString(platform::CurrentDirectory()));
  QWidget* owner = DialogOwner(this);
  const QString chosen = chooseNewFile_ ? platform::ui::GetSaveFileName(owner, request)
                                        : platform::ui::GetOpenFileName(owner, request);
  if (chosen.isEmpty()) return;
  const std::optional<std::string> stored = platform::ui::StoredTextOfChosenPath(owner, chosen);
  if (!stored) return;
  const std::string& path = *stored;
  MoveCurrentDirectoryTo(path);
  CSettings().PutString(StringId::kSettingsSection, settingsKey_, path);
  fileName_ = path;
  {
    // The name is already stored above, so OnNameChange need not convert and store it again.
    const QSignalBlocker blocker(fileNameEdit_);
    fileNameEdit_->setText(chosen);
  }
  LoadPreview();
}

// An empty name passes, so a caller has to test for that itself. On a refusal the focus returns to
// the edit.
bool CFileNamePage::FileNameStorable() {
  const QString typed = fileNameEdit_->text();
  if (typed.isEmpty() || platform::ui::StoredTextOfChosenPath(DialogOwner(this), typed)) return true;
  fileNameEdit_->setFocus();
  return false;
}

void CFileNamePage::OnNameChange(const QString& text) {
  // A name the code page cannot hold is kept nowhere; OK refuses it.
  const std::optional<std::string> stored = platform::ui::StoredTextOfPath(text);
  // An unstorable name empties fileName_ but leaves the last good name in the settings.
  fileName_ = stored.value_or(std::string());
  if (stored) CSettings().PutString(StringId::kSettingsSection, settingsKey_, fileName_);
}

void CFileNamePage::LoadPreview() {
  const platform::FileRead read = platform::ReadRegularFileStart(OsPath(fileName_), kPreviewBytes);
  if (read.error != platform::FileReadError::None) return;
  std::string bytes = read.bytes;
  // Cuts the text at the first zero byte: one at offset 300 leaves 300 bytes. Without one, find
  // returns npos, the largest size, and min keeps the full length.
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  QString text = platform::ui::FromAnsi(bytes);
  // A CRLF pair split by the preview's byte limit keeps its lone CR.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  preview_->setPlainText(text);
}

}  // namespace config::ui
