// One side of the cross-process clipboard test: a copy of the application on
// the desktop's display (xcb) that opens one book and either copies rows to
// the clipboard and keeps running until told to quit on standard input
// (under X11 the copying process serves the clipboard), or pastes what the
// clipboard holds and reports the book afterwards. Everything it finds goes
// to standard output, one tab-separated line per fact.
//
//   clipboard_peer copy <book> <row>...   copy the rows (index order)
//   clipboard_peer paste <book>           paste, wait for the paste, report
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/RecordStore.h"
#include "books/ui/BookCommands.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "books/ui/RecordClipboard.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WidgetText.h"
#include "tests/support/QtWait.h"

namespace {

constexpr int kGiveUpMs = 30000;

void Report(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

bool ClipboardHoldsBlock() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasFormat(CRecordClipboard::kMimeType);
}

void ReportBoxes(const platform::RecordingMessageBoxService& boxes) {
  for (const platform::MessageBoxRequest& box : boxes.Boxes()) Report("box\t" + Escaped(box.text));
}

int Copy(CCorvellaView* view, const QStringList& rows) {
  QItemSelectionModel* selection = view->List()->selectionModel();
  selection->clear();
  for (const QString& row : rows)
    selection->select(view->Model()->index(row.toInt(), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (!view->ExecuteCommand(books::ui::kIdEditCopy)) return 1;
  Report("copied\t" + std::to_string(ClipboardHoldsBlock() ? rows.size() : 0));

  // Serve the clipboard until the test says "quit" (or goes away).
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&input] {
    char bytes[64];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0 || std::string(bytes, static_cast<std::size_t>(got)).find("quit") == 0) {
      input.setEnabled(false);
      QCoreApplication::exit(0);
    }
  });
  QTimer::singleShot(kGiveUpMs, [] { QCoreApplication::exit(2); });
  const int served = QApplication::exec();
  // A paste elsewhere empties the desktop's clipboard.
  Report(std::string("holds-block\t") + (ClipboardHoldsBlock() ? "1" : "0"));
  return served;
}

int Paste(CCorvellaView* view) {
  if (!test_qt::PumpUntil([view] { return view->IsCommandEnabled(books::ui::kIdEditPaste); },
                          kGiveUpMs)) {
    Report("no-block");
    return 1;
  }
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  Report("text\t" + Escaped(platform::ui::ToAnsi(data->text())));
  Report("block-bytes\t" + std::to_string(CRecordClipboard::RecordsOf(data).size()));
  if (!view->ExecuteCommand(books::ui::kIdEditPaste)) return 1;
  books::CBookFile* book = view->BookFile();
  if (!test_qt::PumpUntil([book] { return book->Workers().RunningCount() == 0; }, kGiveUpMs))
    return 1;
  QCoreApplication::processEvents();

  books::ui::IndexModel* model = view->Model();
  for (int r = 0; r < model->rowCount(); ++r)
    Report("row\t" + platform::ui::ToAnsi(model->index(r, 0).data().toString()));
  books::RecordStore& store = book->Store();
  {
    std::shared_lock lock(store.Mutex());
    for (books::ChainCursor cursor(store, store.Head()); cursor.Position() != 0; cursor.Advance()) {
      const books::RecordId id = cursor.Position();
      Report("record\t" + std::string(store.FieldText(id, 1)) + "\t" +
             std::string(store.FieldText(id, 3)) + "\t" + std::string(store.FieldText(id, 27)));
    }
  }
  Report(std::string("can-paste\t") +
         (view->IsCommandEnabled(books::ui::kIdEditPaste) ? "1" : "0"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments();
  if (arguments.size() < 3) return 64;
  const QString mode = arguments[1];
  const QString bookPath = QFileInfo(arguments[2]).absoluteFilePath();

  platform::RecordingMessageBoxService boxes;
  boxes.SetDefaultAnswer(platform::IDNO);  // no saving on the way out
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  const std::string folder = QFileInfo(bookPath).absolutePath().toStdString();
  platform::SetProgramDirectoryForTesting(folder);

  int result = 1;
  {
    CCorvellaApp::Options options;
    options.recentFileProfile = folder + "/Corvella-" + mode.toStdString() + ".ini";
    CCorvellaApp app(options);
    if (!app.InitInstance({bookPath})) return 1;
    auto* book = dynamic_cast<CCorvellaDoc*>(app.ActiveBook());
    if (book == nullptr ||
        !test_qt::PumpUntil([book] { return !book->BookFile()->IsLoading(); }, kGiveUpMs)) {
      Report("book not loaded");
      return 1;
    }
    QCoreApplication::processEvents();
    CCorvellaView* view = book->GetBookView();
    if (mode == QStringLiteral("copy")) {
      result = Copy(view, arguments.mid(3));
    } else if (mode == QStringLiteral("paste")) {
      result = Paste(view);
    }
    ReportBoxes(boxes);
    app.Frame()->close();
    QCoreApplication::processEvents();
    const int exit = app.ExitInstance();
    if (result == 0) result = exit;
  }
  return result;
}
