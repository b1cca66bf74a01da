/*
 * Runs the program unattended: answers and records the questions it asks, then reports its books,
 * saves them and closes the main window. Poll moves stage_ from Loading through Draining and
 * Saving to Done, at most one stage a tick, while a second timer dismisses modal dialogs.
 * Questions gather in lines_ until WriteBooks puts them at the head of the report; after that,
 * booksWritten_ sends each one straight to the file. mutex_ covers both members, as questions may
 * come from workers.
 */
#include "app/EndToEndReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexModel.h"
#include "platform/CommandBus.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/QtMessageBoxService.h"
#include "platform/ui/WidgetText.h"
#include "postal/PostalDatabase.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kModalPollMs = 20;
constexpr int kGiveUpMs = 120000;
constexpr const char* kAnsweredProperty = "corvellaEndToEndAnswered";

// Empty while there is no document manager; documents of other kinds are left out. Poll and
// WriteBooks ask again each time instead of keeping the pointers, as books can close in between.
std::vector<CCorvellaDoc*> OpenBooks(const CCorvellaApp& app) {
  std::vector<CCorvellaDoc*> books;
  if (app.Documents() == nullptr) return books;
  for (platform::ui::Document* document : app.Documents()->Documents()) {
    if (auto* book = dynamic_cast<CCorvellaDoc*>(document)) books.push_back(book);
  }
  return books;
}

// A book whose file could not be read holds nothing of it: saving it would
// write an empty book over the file.
bool OpenedWell(const CCorvellaDoc& book) {
  const CCorvellaView* view = book.GetBookView();
  return book.BookFile() != nullptr && !book.BookFile()->OpenedPath().empty() && view != nullptr &&
         !view->OpenFailed();
}

// One report field: line breaks and tabs written as \n and \t.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      // Doubled so that a backslash followed by n in the text comes out as \\n, distinct from the
      // \n of a line break.
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

const char* AnswerName(int answer) {
  switch (answer) {
    case platform::IDOK:
      return "OK";
    case platform::IDCANCEL:
      return "Cancel";
    case platform::IDABORT:
      return "Abort";
    case platform::IDRETRY:
      return "Retry";
    case platform::IDIGNORE:
      return "Ignore";
    case platform::IDYES:
      return "Yes";
    case platform::IDNO:
      return "No";
    default:
      return "?";
  }
}

}  // namespace

EndToEndReport::EndToEndReport(CCorvellaApp& app, QString reportPath)
    : app_(app), reportPath_(std::move(reportPath)) {
  // Kept before this object takes its place, so that the destructor can put it back.
  previousBoxes_ = platform::GetMessageBoxService();
  platform::SetMessageBoxService(this);
  platform::ui::SetFileDialogResponderForTesting(
      [this](const platform::ui::FileDialogRequest& request) {
        AddQuestion(request.save ? "save file dialog" : "open file dialog",
                    platform::ui::ToAnsi(request.title + QLatin1Char(' ') +
                                         request.nameFilters.join(QLatin1Char(';'))),
                    "Cancel");
        return QString();
      });
  connect(&timer_, &QTimer::timeout, this, &EndToEndReport::Poll);
  timer_.start(kPollMs);
  // Runs inside the event loops of modal windows too.
  connect(&modalTimer_, &QTimer::timeout, this, &EndToEndReport::AnswerModalDialog);
  modalTimer_.start(kModalPollMs);
  elapsed_.start();
}

// Both installations point at this object, so both are undone before its members go.
EndToEndReport::~EndToEndReport() {
  platform::ui::SetFileDialogResponderForTesting({});
  platform::SetMessageBoxService(previousBoxes_);
}

// No box is shown and nothing is passed to the UI thread: the answer is worked out from the
// request on the caller's own thread, and the only shared state is behind AddQuestion's lock.
int EndToEndReport::Show(const platform::MessageBoxRequest& request) {
  const int answer = platform::DefaultButtonResult(request);
  // The caption as the box would show it.
  AddQuestion(request.caption.empty() ? platform::ui::kDefaultMessageCaption : request.caption,
              request.text, AnswerName(answer));
  return answer;
}

void EndToEndReport::AnswerModalDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || !dialog->isVisible() || dialog->property(kAnsweredProperty).toBool())
    return;
  // Marked before it is answered: a dialog still visible at a later tick would otherwise be
  // answered and recorded again.
  dialog->setProperty(kAnsweredProperty, true);
  const std::string title = platform::ui::ToAnsi(dialog->windowTitle());
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    QAbstractButton* button = box->defaultButton();
    if (button == nullptr) button = box->escapeButton();
    AddQuestion(title, platform::ui::ToAnsi(box->text()),
                button != nullptr ? platform::ui::ToAnsi(button->text()) : "Cancel");
    if (button != nullptr) {
      button->click();
    } else {
      box->reject();
    }
    return;
  }
  // A dialog of its own kind is cancelled: that changes nothing.
  AddQuestion(dialog->metaObject()->className(), title, "Cancel");
  dialog->reject();
}

void EndToEndReport::AddQuestion(const std::string& asker, const std::string& text,
                                 const std::string& answer) {
  const std::string line =
      "question\t" + Escaped(asker) + "\t" + Escaped(text) + "\t" + answer + "\n";
  // Test and write sit under one lock: a question either joins lines_ before WriteBooks takes
  // them, or waits and is appended after the books.
  std::lock_guard lock(mutex_);
  if (!booksWritten_) {
    lines_ += line;
    return;
  }
  // Opened and closed for each question, so that its line is in the file even if the run hangs
  // afterwards.
  QFile report(reportPath_);
  if (report.open(QIODevice::WriteOnly | QIODevice::Append))
    report.write(line.data(), static_cast<qint64>(line.size()));
}

void EndToEndReport::Poll() {
  // Checked before every other condition, so that a start-up, load or save that never ends is
  // caught too. The time counts from construction.
  if (elapsed_.elapsed() > kGiveUpMs) {
    timer_.stop();
    // What was asked so far, for whoever looks into the hang.
    std::lock_guard lock(mutex_);
    // Once the books are written lines_ is empty and only the timeout line is appended; before
    // that, the file is made anew with the questions gathered.
    const std::string text = lines_ + "timeout\n";
    QFile report(reportPath_);
    if (report.open(booksWritten_ ? QIODevice::WriteOnly | QIODevice::Append
                                  : QIODevice::WriteOnly | QIODevice::Truncate))
      report.write(text.data(), static_cast<qint64>(text.size()));
    QApplication::exit(2);
    return;
  }
  if (!app_.StartupFinished()) return;
  // Only a load under way holds the run back: with no database, or one in any other state, it goes
  // on.
  if (const postal::CPostalDatabase* database = app_.PostalDatabase();
      database != nullptr && database->GetLoadState() == postal::PostalLoadState::Loading)
    return;
  const std::vector<CCorvellaDoc*> books = OpenBooks(app_);
  switch (stage_) {
    case Stage::Loading:
      for (CCorvellaDoc* book : books) {
        if (book->BookFile() != nullptr && book->BookFile()->IsLoading()) return;
      }
      // The loaders post their rows before they end: a call posted now runs
      // after the last of them.
      stage_ = Stage::Draining;
      // The call holds its own share of the flag, not this object, so it stays valid even if it
      // runs after the report has gone.
      platform::GetCommandBus().Post([drained = drained_] { *drained = true; });
      return;
    case Stage::Draining:
      if (!*drained_) return;
      // Done before the saves, so that the report shows the rows as they stood until then and
      // questions raised by saving land after them.
      if (!WriteBooks()) {
        timer_.stop();
        QApplication::exit(3);
        return;
      }
      stage_ = Stage::Saving;
      for (CCorvellaDoc* book : books) {
        if (OpenedWell(*book)) book->DoFileSave();
      }
      return;
    case Stage::Saving:
      for (CCorvellaDoc* book : books) {
        if (book->BookFile() != nullptr && book->BookFile()->IsSaving()) return;
      }
      // The timer keeps running: a close that is refused still ends the run.
      stage_ = Stage::Done;
      if (app_.Frame() != nullptr) app_.Frame()->close();
      return;
    case Stage::Done:
      return;
  }
}

// False when the file cannot be opened or does not take the whole text; Poll then ends the run
// with exit code 3.
bool EndToEndReport::WriteBooks() {
  // The cells are read without holding the questions' lock: a worker may ask
  // a question while it holds its book's lock.
  std::string books;
  for (CCorvellaDoc* book : OpenBooks(app_)) {
    const bool opened = OpenedWell(*book);
    books += "book\t" + QFile::encodeName(book->PathName()).toStdString() +
             (opened ? "\n" : "\tnot opened\n");
    if (!opened) continue;
    const QAbstractItemModel* model = book->GetBookView()->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        if (column > 0) books += '\t';
        books += platform::ui::ToAnsi(model->index(row, column).data().toString());
      }
      books += '\n';
    }
  }
  if (const postal::CPostalDatabase* database = app_.PostalDatabase()) {
    books += "postal\t" + database->FilePath() + "\t" +
             std::to_string(database->GetCountryCount()) + "\n";
  }
  std::lock_guard lock(mutex_);
  QFile report(reportPath_);
  if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const std::string all = lines_ + books;
  // Emptied so that a later timeout, which writes lines_ too, does not repeat the questions.
  lines_.clear();
  booksWritten_ = true;
  return report.write(all.data(), static_cast<qint64>(all.size())) ==
             static_cast<qint64>(all.size()) &&
         report.flush();
}
