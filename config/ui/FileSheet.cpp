/*
 * Runs text imports and exports for one book from a three-page dialog. The configuration page
 * supplies the field order, the Import or Export page the file name, and engine_ does the work
 * when OK is pressed. An import goes to a worker of the book if it offers one, with this function
 * waiting in a nested event loop; an export runs directly on the calling thread. Errors are shown
 * once the run is over and the wait cursor is gone.
 */
#include "config/ui/FileSheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/ui/FileConfigPage.h"
#include "config/ui/FileExportPage.h"
#include "config/ui/FileImportPage.h"
#include "config/ui/SheetFiles.h"
#include "platform/CommandBus.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "resources/HelpContexts.h"
#include "resources/StringTable.h"

namespace config::ui {
namespace {

// The values are tab indexes and must match the order of the addTab calls in the constructor.
enum Page { kConfigurationPage = 0, kImportPage = 1, kExportPage = 2 };

// Qt stacks override cursors, so each one set needs its own restore; the destructor gives it on
// every way out of the block.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CFileSheet::CFileSheet(FileSheetBook book, QWidget* parent)
    : QDialog(parent),
      book_(std::move(book)),
      tabs_(new QTabWidget(this)),
      configPage_(new CFileConfigPage(book_.fields, tabs_)),
      importPage_(new CFileImportPage(tabs_)),
      exportPage_(new CFileExportPage(tabs_)) {
  setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kImportExport)));
  setModal(true);
  tabs_->addTab(configPage_, QStringLiteral("Configuration"));
  tabs_->addTab(importPage_, QStringLiteral("Import"));
  tabs_->addTab(exportPage_, QStringLiteral("Export"));
  platform::ui::SetHelpContext(this, HelpContext::kImportExport);
  platform::ui::SetHelpContext(configPage_, HelpContext::kFileConfiguration);
  platform::ui::SetHelpContext(importPage_, HelpContext::kFileImport);
  platform::ui::SetHelpContext(exportPage_, HelpContext::kFileExport);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  // Without auto-default, OK does not become the Enter key's button merely by taking the focus.
  okButton_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  // OK runs the page's action and keeps the sheet open.
  connect(okButton_, &QPushButton::clicked, this, &CFileSheet::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, &CFileSheet::OnPageShown);
  // The tabs were added before the signal was connected, so the first page's button state is set
  // by this direct call.
  OnPageShown(tabs_->currentIndex());
}

void CFileSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  // Set once and never cleared here, so showing the sheet again does not bring the file dialog
  // back.
  opened_ = true;
  // The sheet opens with the dialog for a field-order file.
  QTimer::singleShot(0, configPage_, &CFileConfigPage::OnOpen);
}

// OK has no action on the configuration page and is disabled there. An index other than the first
// two is taken as the Export page.
void CFileSheet::OnPageShown(int index) {
  if (index == kConfigurationPage) {
    okButton_->setEnabled(false);
    return;
  }
  const CFileNamePage* page = index == kImportPage ? static_cast<CFileNamePage*>(importPage_)
                                                   : static_cast<CFileNamePage*>(exportPage_);
  okButton_->setEnabled(true);
  okButton_->setText(page->OkCaption());
}

void CFileSheet::OnOK() {
  // Comes before the page is looked at, so it happens even when the run then stops for want of a
  // name or an open book.
  engine_.PrepareRun();
  switch (tabs_->currentIndex()) {
    case kImportPage:
      RunImport();
      break;
    case kExportPage:
      RunExport();
      break;
    default:
      break;
  }
}

void CFileSheet::RunImport() {
  if (!importPage_->FileNameStorable()) return;
  const std::string& name = importPage_->FileName();
  if (name.empty() || !book_.IsOpen()) return;
  ImportResult result;
  {
    WaitCursor wait;
    if (book_.setIndexRedraw) book_.setIndexRedraw(false);
    const std::string path = OsPath(name);
    // A copy, which the worker's closure copies again, so the worker does not read the page's own
    // order_.
    const FieldOrder order = configPage_->Order();
    if (book_.startWorker) {
      // A worker of the book reads the file while this sheet waits in an
      // event loop of its own, taking no input: the windows stay live and
      // the index takes the rows as they come.
      setEnabled(false);
      QEventLoop loop;
      // Tells whether the closing call has already run. A quit sent before exec has no effect, so
      // starting the loop after it would wait for a call that is already past.
      auto ended = std::make_shared<bool>(false);
      // result and loop are locals captured by reference, so this function must not return before
      // the posted call has run. The worker fills result before posting it.
      book_.startWorker([this, path, order, &result, ended, &loop](std::stop_token) {
        result = engine_.ImportFile(path, order, *book_.store, *book_.fields, book_.rows);
        platform::GetCommandBus().Post([ended, &loop] {
          *ended = true;
          loop.quit();
        });
      });
      if (!*ended) loop.exec();
      setEnabled(true);
    } else {
      // With no worker to hand, the import runs here and blocks the window until it is done.
      result = engine_.ImportFile(path, order, *book_.store, *book_.fields, book_.rows);
    }
    if (book_.setIndexRedraw) book_.setIndexRedraw(true);
  }
  // Imported records exist only in memory until the book is saved.
  if (result.BookModified() && book_.markModified) book_.markModified();
  // The book has been marked by now, so a read error does not keep a changed book from counting as
  // modified.
  if (result.openError) {
    ShowFileError(this, "Error oepning file %s", name);
  } else if (result.readError) {
    ShowFileError(this, "Error reading file %s", name);
  }
}

// Follows RunImport's checks, but only reads from the store, so the book is not marked as
// modified.
void CFileSheet::RunExport() {
  if (!exportPage_->FileNameStorable()) return;
  const std::string& name = exportPage_->FileName();
  if (name.empty() || !book_.IsOpen()) return;
  ExportResult result;
  {
    // The cursor is restored at the end of this block, before an error box can appear.
    WaitCursor wait;
    result = engine_.ExportFile(OsPath(name), *book_.store, configPage_->Order());
  }
  if (result.failure == ExportResult::Failure::CannotCreate) {
    ShowFileError(this, "Error oepning file %s", name);
  } else if (result.failure == ExportResult::Failure::WriteFailed) {
    ShowFileError(this, "Error writing file %s", name);
  }
}

}  // namespace config::ui
