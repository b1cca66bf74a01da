#pragma once
// A main frame with the phone-book template on the offscreen platform, for
// the tests of open books' windows: the command bus, recorded message boxes
// and a recording book frame are installed while it is shown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "books/BookFile.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "platform/CommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingBookFrame.h"

class BookWindowsTest : public ::testing::Test {
 protected:
  // hooks make the views' parts (their record clipboard, ...).
  void ShowMainFrame(books::ui::BookViewHooks hooks = {}) {
    ASSERT_TRUE(dir.isValid());
    books::ui::SetBookFrameOperations(&fakeFrame);
    books::ui::SetBookViewHooks(std::move(hooks));
    frame = std::make_unique<platform::ui::MainFrame>();
    manager = new platform::ui::DocManager(frame.get());
    manager->AddTemplate(std::make_unique<platform::ui::DocTemplate>(
        StringId::kPhoneBookDocument,
        "\nCorvella\nCorvella\nCorvella Files (*.zq)\n.ZQ\nCorvella.Document\nCorvella Document",
        [] { return std::make_unique<CCorvellaDoc>(); }, [] { return new CCorvellaView; }));
    frame->resize(900, 700);
    frame->show();
  }
  void CloseMainFrame() {
    manager->CloseAllDocuments();
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    books::ui::SetBookFrameOperations(nullptr);
    books::ui::SetBookViewHooks({});
  }

  // Opens the book and waits for its loader's rows; nullptr if it did not open.
  CCorvellaDoc* OpenBook(const QString& path) {
    auto* book = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(path));
    if (book != nullptr) {
      EXPECT_TRUE(test_qt::PumpUntil([book] { return !book->BookFile()->IsLoading(); }));
      QCoreApplication::processEvents();
      if (CCorvellaView* view = book->GetBookView()) WaitForIndex(view);
    }
    return book;
  }
  // Waits until the view's workers have ordered its rows (a batch or a sort).
  static void WaitForIndex(CCorvellaView* view) {
    EXPECT_TRUE(test_qt::PumpUntil([view] { return !view->Model()->Busy(); }));
  }
  // The texts the index shows in a column, top to bottom.
  static std::vector<std::string> ColumnTexts(CCorvellaView* view, int column) {
    std::vector<std::string> texts;
    books::ui::IndexModel* model = view->Model();
    for (int r = 0; r < model->rowCount(); ++r)
      texts.push_back(
          platform::ui::ToAnsi(model->data(model->index(r, column), Qt::DisplayRole).toString()));
    return texts;
  }
  // Selects whole rows as the user would, and only those.
  static void SelectRows(CCorvellaView* view, const std::vector<int>& rows) {
    QItemSelectionModel* selection = view->List()->selectionModel();
    selection->clear();
    for (int row : rows)
      selection->select(view->Model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  QTemporaryDir dir;
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  test_books::RecordingBookFrame fakeFrame;
  std::unique_ptr<platform::ui::MainFrame> frame;
  platform::ui::DocManager* manager = nullptr;
};
