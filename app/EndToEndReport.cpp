#include "app/EndToEndReport.h"

#include <QApplication>
#include <QFile>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexModel.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/WidgetText.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kGiveUpMs = 30000;

std::vector<CCorvellaDoc*> OpenBooks(const CCorvellaApp& app) {
  std::vector<CCorvellaDoc*> books;
  if (app.Documents() == nullptr) return books;
  for (platform::ui::Document* document : app.Documents()->Documents()) {
    if (auto* book = dynamic_cast<CCorvellaDoc*>(document)) books.push_back(book);
  }
  return books;
}

}  // namespace

EndToEndReport::EndToEndReport(CCorvellaApp& app, QString reportPath)
    : app_(app), reportPath_(std::move(reportPath)) {
  connect(&timer_, &QTimer::timeout, this, &EndToEndReport::Poll);
  timer_.start(kPollMs);
  elapsed_.start();
}

void EndToEndReport::Poll() {
  if (elapsed_.elapsed() > kGiveUpMs) {
    timer_.stop();
    QApplication::exit(2);
    return;
  }
  if (!app_.StartupFinished()) return;
  const std::vector<CCorvellaDoc*> books = OpenBooks(app_);
  for (CCorvellaDoc* book : books) {
    if (book->BookFile() == nullptr || book->BookFile()->IsLoading()) return;
    if (saving_ && book->BookFile()->IsSaving()) return;
  }
  if (!saving_) {
    if (!WriteRows()) {
      timer_.stop();
      QApplication::exit(3);
      return;
    }
    saving_ = true;
    for (CCorvellaDoc* book : books) book->DoFileSave();
    return;
  }
  timer_.stop();
  if (app_.Frame() != nullptr) app_.Frame()->close();
}

bool EndToEndReport::WriteRows() {
  QFile report(reportPath_);
  if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (CCorvellaDoc* book : OpenBooks(app_)) {
    report.write("book\t" + QFile::encodeName(book->PathName()) + "\n");
    CCorvellaView* view = book->GetBookView();
    if (view == nullptr) continue;
    const QAbstractItemModel* model = view->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
      std::string line;
      for (int column = 0; column < model->columnCount(); ++column) {
        if (column > 0) line += '\t';
        line += platform::ui::ToAnsi(model->index(row, column).data().toString());
      }
      line += '\n';
      report.write(line.data(), static_cast<qint64>(line.size()));
    }
  }
  return report.flush();
}
