/*
 * Opens a real CPreviewDlg on an in-memory book and steers it with mouse and keyboard events. A
 * test fills book.rows, calls Open() and then uses the helpers, which dereference the designer and
 * so cannot run before it. Modal dialogs reach the runner installed in SetUp(), which logs their
 * class names and lets onDialog act and choose the result. The hooks are shared beyond one
 * fixture, so TearDown() clears them.
 */
#pragma once
// A designer on a small book of its own, in a scratch data directory, with
// message boxes recorded and modal dialogs handed to the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPrinter>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "reports/ui/ItemFont.h"
#include "reports/ui/PreviewDlg.h"
#include "reports/ui/ReportBook.h"
#include "resources/StringTable.h"
#include "tests/support/TempDir.h"

namespace reports_test {

class FakeBook : public reports::ui::ReportBook {
 public:
  using Record = std::array<std::string, 30>;
  std::vector<Record> rows;  // row i holds record id i + 1
  int selected = -1;

  std::string FieldName(int field) const override {
    return field == 0 ? "Last" : field == 1 ? "First" : "F" + std::to_string(field);
  }
  // Ids start at 1 and rows at 0, so id 1 reads rows[0]. An id or field out of range gives an
  // empty string.
  std::string FieldText(books::RecordId id, int field) const override {
    if (id < 1 || id > static_cast<int>(rows.size()) || field < 0 || field >= 30) return {};
    return rows[static_cast<std::size_t>(id - 1)][static_cast<std::size_t>(field)];
  }
  int FirstSelectedRow() const override { return selected; }
  // Gives 0 outside the rows, an id that FieldText answers with nothing: with two rows, row 1
  // gives id 2 and row 2 gives 0.
  books::RecordId RecordAtRow(int row) const override {
    return row >= 0 && row < static_cast<int>(rows.size()) ? row + 1 : 0;
  }
  // Printing walks no rows here.
  class NoRecords : public reports::LabelRecords {
   public:
    books::RecordId NextRecord(int* cursor, unsigned) const override {
      *cursor = -1;
      return -1;
    }
    bool HasSelection() const override { return false; }
    bool ReadRecord(books::RecordId, books::RecordBuffer*) const override { return false; }
  } records;
  const reports::LabelRecords& Records() const override { return records; }
  QFont ListFont() const override { return QApplication::font(); }
  std::string Path() const override { return {}; }
};

class DesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the two settings below, so that they are written to the scratch directory.
    platform::SetProgramDirectoryForTesting(dir.path().string());
    CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, "");
    CSettings().PutString(StringId::kSettingsSection, StringId::kDataDirectory,
                          dir.path().string());
    reports::ui::CPreviewDlg::SetDialogRunnerForTesting([this](QDialog& dialog) {
      dialogs.push_back(dialog.metaObject()->className());
      // Without a handler the dialog is rejected unseen, so one that a test did not expect is
      // logged but does not wait for a user.
      if (!onDialog) return static_cast<int>(QDialog::Rejected);
      dialog.show();
      const int result = onDialog(dialog);
      dialog.hide();
      return result;
    });
  }
  void TearDown() override {
    // The designer goes first, while the hooks are still in place. The dialog runner must then be
    // emptied because it holds this fixture's address.
    designer.reset();
    reports::ui::CPreviewDlg::SetDialogRunnerForTesting({});
    reports::ui::SetItemFontChooserForTesting({});
    platform::ui::SetFileDialogResponderForTesting({});
    platform::SetProgramPathForTesting("");
  }

  // A second call destroys the earlier designer, so references returned before it dangle.
  reports::ui::CPreviewDlg& Open() {
    designer = std::make_unique<reports::ui::CPreviewDlg>(book, &printer);
    designer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    return *designer;
  }

  // Page coordinates of the layout as window coordinates.
  QPoint At(int x, int y) const {
    // With scrollY at 40, the page point (100, 100) lies at (100, 60) in the window.
    return QPoint(x - designer->Layout().scrollX, y - designer->Layout().scrollY);
  }
  void Press(QPoint p) { QTest::mousePress(designer.get(), Qt::LeftButton, {}, p); }
  void MoveTo(QPoint p) { QTest::mouseMove(designer.get(), p); }
  void Release(QPoint p) { QTest::mouseRelease(designer.get(), Qt::LeftButton, {}, p); }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    MoveTo(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    MoveTo(to);
    Release(to);
  }
  void RightClick(QPoint p) { QTest::mouseClick(designer.get(), Qt::RightButton, {}, p); }

  // Chooses the entry of the unplaced list that carries the slot, with the
  // keyboard as a user would.
  void ChooseUnplaced(int slot) {
    QComboBox* list = designer->UnplacedList();
    const int wanted = list->findData(slot);
    ASSERT_GE(wanted, 0) << slot;
    list->setFocus();
    // With no current entry the index is -1; the first Down enters the list, and the loops then
    // step to the wanted index from either side.
    if (list->currentIndex() < 0) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() < wanted) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > wanted) QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), wanted);
  }
  // Places the slot from the list by dragging out its size.
  void Place(int slot, QPoint from, QPoint to) {
    // A failed assertion in there returns from ChooseUnplaced alone, so the drag below still runs.
    ChooseUnplaced(slot);
    Drag(from, to);
  }
  const reports::ReportItem& Item(int slot) const {
    return designer->Layout().items[static_cast<std::size_t>(slot)];
  }
  // Writes straight to the layout, which places an item without a drag. The slot is not checked
  // against the array.
  reports::ReportItem& EditItem(int slot) {
    return designer->Layout().items[static_cast<std::size_t>(slot)];
  }
  std::vector<int> UnplacedSlots() const {
    std::vector<int> found;
    for (int i = 0; i < designer->UnplacedList()->count(); ++i)
      found.push_back(designer->UnplacedList()->itemData(i).toInt());
    return found;
  }

  test_files::TempDir dir;
  platform::RecordingMessageBoxService boxes;
  // Refers to boxes, so it is declared after it and destroyed before it. The designer likewise
  // follows the book and printer that it uses.
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  QPrinter printer;
  FakeBook book;
  std::unique_ptr<reports::ui::CPreviewDlg> designer;
  std::vector<std::string> dialogs;
  std::function<int(QDialog&)> onDialog;
};

}  // namespace reports_test
