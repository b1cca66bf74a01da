// The item dialogs and the options dialog on a designer's layout, driven
// with real clicks and typing.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/DuplicateFieldDlg.h"
#include "reports/ui/FieldAttributesDlg.h"
#include "reports/ui/FieldOptionsDlg.h"
#include "reports/ui/TextItemDlg.h"
#include "tests/reports_ui/DesignerFixture.h"

namespace reports_test {
namespace {

// The font dialog answers with this face.
void ChooseFace(const QString& face) {
  // The face is captured by value because the chooser stays installed after this function returns,
  // until TearDown() clears it.
  reports::ui::SetItemFontChooserForTesting([face](QWidget*, QFont& font) {
    font = QFont(face);
    font.setPixelSize(20);
    return true;
  });
}

TEST_F(DesignerTest, TextDialogKeepsItsTextOnCancelButNotAFontChosenBeforeIt) {
  auto& d = Open();
  EditItem(31).placed = 1;
  EditItem(31).rect = {100, 100, 200, 140};
  EditItem(31).SetText("old");
  ChooseFace(QStringLiteral("DejaVu Serif"));
  {
    // The block destroys the cancelled dialog before a second one opens on the same item.
    reports::ui::CTextItemDlg dialog(31, d);
    dialog.show();
    EXPECT_EQ(dialog.TextEdit()->toPlainText(), QStringLiteral("old"));
    EXPECT_TRUE(dialog.Alignment()->Button(0)->isChecked());
    QTest::keyClicks(dialog.TextEdit(), QStringLiteral(" text"));
    // Browsing writes the chosen font to the item at once, whereas the typed text waits for OK.
    // That is why Escape below drops one and not the other.
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FaceName()->text(), QStringLiteral("DejaVu Serif"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }
  EXPECT_EQ(Item(31).Text(), "old");
  EXPECT_EQ(Item(31).font.FaceName(), "DejaVu Serif");
  // The chooser's 20 pixels are stored as a negative height.
  EXPECT_EQ(Item(31).font.height, -20);
  ASSERT_NE(d.ItemFont(31), nullptr);
  EXPECT_EQ(d.ItemFont(31)->family(), QStringLiteral("DejaVu Serif"));

  // Two lines, centred, confirmed.
  reports::ui::CTextItemDlg dialog(31, d);
  dialog.show();
  dialog.TextEdit()->selectAll();
  QTest::keyClicks(dialog.TextEdit(), QStringLiteral("one"));
  // Return starts a new line inside the editor and does not press the dialog's OK button.
  QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
  QTest::keyClicks(dialog.TextEdit(), QStringLiteral("two"));
  QTest::mouseClick(dialog.Alignment()->Button(1), Qt::LeftButton);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // The item stores the line break as CR LF, while the text for display further down has a bare
  // LF.
  EXPECT_EQ(Item(31).Text(), "one\r\ntwo");
  EXPECT_EQ(Item(31).alignment, 1);
  EXPECT_EQ(d.ItemDisplayText(31), "one\ntwo");
}

TEST_F(DesignerTest, AttributesDialogPrefixShowsBeforeTheRecordValue) {
  book.rows = {{"Adams", "Ann"}};
  auto& d = Open();
  EditItem(1).placed = 1;
  EditItem(1).rect = {100, 100, 200, 120};
  EditItem(1).SetText("");
  d.Layout().loadSelectedRecord = 1;
  // Switches the display to record values, so item 1 shows field 1 of the first row. The record
  // flag is set beforehand, and book.selected is still -1.
  d.SetRecordMode();
  EXPECT_EQ(d.ItemDisplayText(1), "Ann");

  reports::ui::CFieldAttributesDlg dialog(1, d);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Field attributes"));
  // An empty prefix shows the item's name.
  EXPECT_EQ(dialog.PrefixEdit()->text(), QStringLiteral("Ann"));
  dialog.PrefixEdit()->selectAll();
  QTest::keyClicks(dialog.PrefixEdit(), QStringLiteral("Name:"));
  QTest::mouseClick(dialog.ShowCheck(), Qt::LeftButton);
  QTest::mouseClick(dialog.Alignment()->Button(2), Qt::LeftButton);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(Item(1).showPrefix, 1);
  EXPECT_EQ(Item(1).alignment, 2);
  // The display joins prefix and value with one space, giving Name: Ann from Name: and Ann.
  EXPECT_EQ(d.ItemDisplayText(1), "Name: Ann");
}

TEST_F(DesignerTest, GroupFontReachesOnlyFieldItems) {
  auto& d = Open();
  EditItem(2).placed = 1;
  EditItem(2).rect = {100, 100, 200, 120};
  EditItem(30).placed = 1;
  EditItem(30).rect = {100, 130, 200, 150};
  // The band from (90, 90) to (150, 140) covers part of both items and contains neither, so
  // touching an item is enough to gather it. Item 30 is inside its reach too, which makes its
  // unchanged font below meaningful.
  QTest::mousePress(&d, Qt::LeftButton, {}, QPoint(90, 90));
  QTest::mouseMove(&d, QPoint(150, 140));
  QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(150, 140));
  ASSERT_FALSE(d.GroupRect().IsEmpty());
  ChooseFace(QStringLiteral("DejaVu Sans Mono"));
  reports::ui::CFieldAttributesDlg dialog(reports::ui::kGroupSlot, d);
  dialog.show();
  EXPECT_TRUE(dialog.FaceName()->text().isEmpty());
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  // Checked without pressing OK: for a group, too, the font is applied as soon as it is chosen.
  EXPECT_EQ(Item(2).font.FaceName(), "DejaVu Sans Mono");
  EXPECT_NE(d.ItemFont(2), nullptr);
  EXPECT_EQ(Item(30).font.FaceName(), "");
}

TEST_F(DesignerTest, DuplicateDialogListsThirtyFieldsAndTakesTheChosenSource) {
  auto& d = Open();
  // Set before the dialog is built, which opens its list on this row.
  EditItem(38).duplicateSource = 3;
  reports::ui::CDuplicateFieldDlg dialog(d);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicate field"));
  QListWidget* list = dialog.FieldList();
  ASSERT_EQ(list->count(), 30);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Last"));
  // FakeBook calls field 28 F28, so this name does not come from the book's FieldName.
  EXPECT_EQ(list->item(28)->text(), QStringLiteral("Notes"));
  EXPECT_EQ(list->currentRow(), 3);
  // Item views take mouse events on their viewport, and visualItemRect gives its coordinates, so
  // the click has to go there and not to the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  QTest::mouseClick(dialog.Alignment()->Button(2), Qt::LeftButton);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(Item(38).duplicateSource, 1);
  EXPECT_EQ(Item(38).alignment, 2);
}

TEST_F(DesignerTest, OptionsDialogStoresItsChoicesAndSetupOrientationEvenOnCancel) {
  auto& d = Open();
  {
    reports::ui::CFieldOptionsDlg dialog(d);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Field options"));
    EXPECT_TRUE(dialog.LandscapeButton()->isChecked());
    EXPECT_EQ(dialog.FirstLabel()->value(), 1);
    // Setup: the set-up dialog picks portrait.
    onDialog = [this](QDialog&) {
      printer.setPageOrientation(QPageLayout::Portrait);
      return static_cast<int>(QDialog::Accepted);
    };
    QTest::mouseClick(dialog.SetupButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs, std::vector<std::string>{"QPageSetupDialog"});
    EXPECT_TRUE(dialog.PortraitButton()->isChecked());
    QTest::mouseClick(dialog.SnapCheck(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }
  // Orientation 1 is portrait and 0 is landscape. The set-up result outlives Escape because it was
  // stored right after set-up, while the snap click was only held in the dialog.
  EXPECT_EQ(d.Layout().orientation, 1);
  EXPECT_EQ(d.Layout().snap, 0);

  reports::ui::CFieldOptionsDlg dialog(d);
  dialog.show();
  EXPECT_TRUE(dialog.PortraitButton()->isChecked());
  QTest::mouseClick(dialog.SnapCheck(), Qt::LeftButton);
  QTest::mouseClick(dialog.OverlapCheck(), Qt::LeftButton);
  QTest::mouseClick(dialog.HeadersCheck(), Qt::LeftButton);
  dialog.FirstLabel()->setFocus();
  // Two steps up from the starting value 1 give the 3 expected at the end.
  QTest::keyClick(dialog.FirstLabel(), Qt::Key_Up);
  QTest::keyClick(dialog.FirstLabel(), Qt::Key_Up);
  QTest::mouseClick(dialog.LandscapeButton(), Qt::LeftButton);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(d.Layout().snap, 1);
  EXPECT_EQ(d.Layout().allowOverlap, 1);
  EXPECT_EQ(d.Layout().standardHeaders, 1);
  EXPECT_EQ(d.Layout().orientation, 0);
  EXPECT_EQ(d.FirstLabel(), 3);
}

TEST_F(DesignerTest, OptionsButtonRecomputesThePageForTheOrientation) {
  auto& d = Open();
  onDialog = [](QDialog& dialog) {
    // The cast to a reference throws if the button opened some other dialog, so the handler cannot
    // click on the wrong one.
    auto& options = dynamic_cast<reports::ui::CFieldOptionsDlg&>(dialog);
    QTest::mouseClick(options.PortraitButton(), Qt::LeftButton);
    QTest::mouseClick(options.OkButton(), Qt::LeftButton);
    return dialog.result();
  };
  QTest::mouseClick(d.Button(reports::ui::kIdOptions), Qt::LeftButton);
  // A new layout is landscape, so a width below the height shows that the page was worked out
  // again after OK.
  EXPECT_EQ(d.PageWidth(), 816);
  EXPECT_EQ(d.PageHeight(), 1056);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

}  // namespace
}  // namespace reports_test
