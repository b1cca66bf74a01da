// The designer as the user drives it with the mouse: the page and its cell,
// placing, moving, sizing and dropping items, groups, the cell corner,
// scrolling, record mode and the item dialogs opened by clicks.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/FileNames.h"
#include "reports/DesignGeometry.h"
#include "reports/ReportLibrary.h"
#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/FieldAttributesDlg.h"
#include "reports/ui/FieldOptionsDlg.h"
#include "platform/ui/QtMessageBoxService.h"
#include "tests/reports_ui/DesignerFixture.h"
#include "tests/support/QtTyping.h"

namespace reports_test {
namespace {

using platform::Rect;

TEST_F(DesignerTest, OpensOnAFreshLandscapeLayoutWithEveryItemUnplaced) {
  auto& d = Open();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Preview"));
  EXPECT_EQ(d.DesignRect().left, 6);
  EXPECT_EQ(d.DesignRect().top, 38);
  // No layout file: landscape at 96 pixels per inch, the cell from the
  // drawing area's corner to (50, 50).
  ASSERT_EQ(d.logicalDpiX(), 96);
  EXPECT_EQ(d.PageWidth(), 1056);
  EXPECT_EQ(d.PageHeight(), 816);
  EXPECT_EQ(d.Layout().cell, (Rect{6, 38, 50, 50}));
  std::vector<int> expected;
  for (int k = 0; k < 39; ++k)
    if (k != 29) expected.push_back(k);
  EXPECT_EQ(UnplacedSlots(), expected);
  EXPECT_EQ(d.UnplacedList()->itemText(0), QStringLiteral("Last"));
  EXPECT_EQ(d.UnplacedList()->itemText(29), QStringLiteral("TEXT"));
  EXPECT_EQ(d.UnplacedList()->itemText(33), QStringLiteral("BITMAP"));
  EXPECT_EQ(d.UnplacedList()->itemText(37), QStringLiteral("DUPLICATE"));
  EXPECT_FALSE(d.Button(reports::ui::kIdPrev)->isVisible());
  EXPECT_FALSE(d.Button(reports::ui::kIdNext)->isVisible());
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(reports::LastReport("<none>"), "");
}

TEST_F(DesignerTest, PlacingMovingSizingAndDroppingAFieldItem) {
  auto& d = Open();
  Place(0, QPoint(100, 100), QPoint(200, 130));
  EXPECT_EQ(Item(0).placed, 1);
  EXPECT_EQ(Item(0).rect, (Rect{100, 100, 200, 130}));
  EXPECT_EQ(UnplacedSlots().front(), 1);
  EXPECT_FALSE(d.Placing());
  // The cell grows around it.
  EXPECT_EQ(d.Layout().cell.right, 202);
  EXPECT_EQ(d.Layout().cell.bottom, 132);

  // Moved by its middle.
  Drag(QPoint(150, 115), QPoint(170, 125));
  EXPECT_EQ(Item(0).rect, (Rect{120, 110, 220, 140}));

  // A press on the right edge itself misses the item; one pixel inside it
  // takes the right-edge handle.
  Press(QPoint(220, 125));
  EXPECT_EQ(d.DragTarget(), reports::ui::kDragRubberBand);
  Release(QPoint(220, 125));
  Press(QPoint(219, 125));
  EXPECT_EQ(d.DragTarget(), 0);
  EXPECT_EQ(d.DragHandle(), 4);
  MoveTo(QPoint(260, 125));
  Release(QPoint(260, 125));
  EXPECT_EQ(Item(0).rect, (Rect{120, 110, 260, 140}));
  // Narrowing to ten pixels is refused.
  Press(QPoint(259, 125));
  MoveTo(QPoint(130, 125));
  Release(QPoint(130, 125));
  EXPECT_EQ(Item(0).rect.right, 260);

  // Partly off the left of the drawing area: back in, 3 pixels inside it.
  Drag(QPoint(150, 125), QPoint(150 - 140, 125));
  EXPECT_EQ(Item(0).rect.left, d.DesignRect().left + 3);
  EXPECT_EQ(Item(0).rect.Width(), 140);

  // Wholly off the page: back into the list, in its place.
  Drag(QPoint(20, 125), QPoint(20, 125 + 2000));
  EXPECT_EQ(Item(0).placed, 0);
  EXPECT_TRUE(Item(0).rect.IsEmpty());
  EXPECT_EQ(UnplacedSlots().front(), 0);
  EXPECT_EQ(d.UnplacedList()->itemText(0), QStringLiteral("Last"));
}

// An item dragged off the page goes back into the unplaced list where its
// kind puts it: a field at the position of its number (at the end when the
// list is shorter), a picture at one less than its number but not past the
// last entry, the duplicate at the end, a text in slot order.
TEST_F(DesignerTest, ItemsTakenOffThePageReturnWhereTheirKindPutsThem) {
  // All but three items on the page; the four to be dragged in reach.
  reports::ReportLayout layout;
  std::vector<std::string> names;
  for (int k = 0; k < 29; ++k) names.push_back(book.FieldName(k));
  layout.Reset(names);
  for (int k = 0; k < 39; ++k) {
    if (k == 3 || k == 29 || k == 30 || k == 36) continue;
    layout.items[static_cast<std::size_t>(k)].placed = 1;
    layout.items[static_cast<std::size_t>(k)].rect = {300 + 2 * k, 600 + 8 * k, 340 + 2 * k,
                                                       606 + 8 * k};
  }
  const struct {
    int slot;
    Rect rect;
  } inReach[] = {{20, {100, 100, 200, 120}},
                 {1, {100, 140, 200, 160}},
                 {35, {220, 100, 300, 160}},
                 {38, {100, 180, 200, 200}}};
  for (const auto& item : inReach)
    layout.items[static_cast<std::size_t>(item.slot)].rect = item.rect;
  std::string error;
  ASSERT_TRUE(reports::ReportLibrary(dir.path().string()).Save("many.rpt", layout, &error))
      << error;
  Open();
  ASSERT_EQ(UnplacedSlots(), (std::vector<int>{3, 30, 36}));

  const struct {
    int slot;
    std::vector<int> after;
  } drops[] = {
      {20, {3, 30, 36, 20}},              // fewer than 20 entries: at the end
      {1, {3, 1, 30, 36, 20}},            // at position 1
      {35, {3, 1, 30, 36, 35, 20}},       // min(34, 5 - 1)
      {38, {3, 1, 30, 36, 35, 20, 38}},   // the duplicate last
  };
  for (const auto& drop : drops) {
    const Rect r = Item(drop.slot).rect;
    const QPoint middle = At(r.left + r.Width() / 2, r.top + r.Height() / 2);
    Drag(middle, middle + QPoint(0, 2000));
    EXPECT_EQ(Item(drop.slot).placed, 0) << drop.slot;
    EXPECT_EQ(UnplacedSlots(), drop.after) << drop.slot;
  }
}

// Scroll offsets stored past the page's ends come back on the page.
TEST_F(DesignerTest, StoredScrollOffsetsOffThePageAreBroughtBack) {
  reports::ReportLayout layout;
  layout.Reset({"Last"});
  layout.scrollX = 100000;
  layout.scrollY = -5000;
  layout.items[0].placed = 1;
  layout.items[0].rect = {100, 100, 200, 120};
  std::string error;
  ASSERT_TRUE(reports::ReportLibrary(dir.path().string()).Save("far.rpt", layout, &error))
      << error;
  auto& d = Open();
  EXPECT_EQ(d.Layout().scrollY, 0);
  EXPECT_EQ(d.Layout().scrollX, d.PageWidth() + d.DesignRect().left - d.DesignRect().right);
  // The left arrow moves it at once, and back at the start the item is hit
  // where it was stored.
  QScrollBar* bar = d.HorizontalBar();
  const int limit = d.Layout().scrollX;
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
  EXPECT_EQ(d.Layout().scrollX, limit - 10);
  for (int i = 0; i < 100 && d.Layout().scrollX > 0; ++i)
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
  EXPECT_EQ(reports::HitTest(d.Layout(), 150, 110), 0);
}

// With a long list a picture goes back one place before its number: not in
// slot order.
TEST_F(DesignerTest, APictureTakenOffAFullPageGoesBeforeItsNumber) {
  auto& d = Open();
  platform::ui::SetFileDialogResponderForTesting(
      [](const platform::ui::FileDialogRequest&) { return QString(); });
  Place(0, QPoint(100, 100), QPoint(200, 130));
  Place(34, QPoint(100, 150), QPoint(200, 250));  // no picture chosen: it stays placed
  ASSERT_EQ(Item(34).placed, 1);
  ASSERT_EQ(UnplacedSlots().size(), 36u);
  Drag(QPoint(150, 200), QPoint(150, 2200));
  EXPECT_EQ(Item(34).placed, 0);
  EXPECT_EQ(d.UnplacedList()->itemData(33).toInt(), 34);  // min(33, 36 - 1)
  EXPECT_EQ(d.UnplacedList()->itemData(32).toInt(), 35);
  Drag(QPoint(150, 115), QPoint(150, 2115));
  EXPECT_EQ(UnplacedSlots().front(), 0);
}

TEST_F(DesignerTest, DroppedFieldsSnapToTextLinesAndMoveAsideFromOthers) {
  auto& d = Open();
  d.Layout().snap = 1;
  const QFontMetrics metrics(d.ViewFont());
  Place(1, QPoint(100, 107), QPoint(200, 140));
  EXPECT_EQ((Item(1).rect.top - (d.DesignRect().top + 3)) % metrics.height(), 0);
  EXPECT_EQ(Item(1).rect.left % metrics.averageCharWidth(), 0);

  // Dropped onto the first item's first line: pushed to its right.
  d.Layout().snap = 0;
  const Rect first = Item(1).rect;
  Place(2, QPoint(300, 200), QPoint(350, 214));
  Drag(QPoint(310, 205), QPoint(first.left + 20, first.top + 6));
  EXPECT_FALSE(Item(2).rect.Intersects(first));
  EXPECT_EQ(Item(2).rect.left, first.right + 3);

  // With overlaps allowed it stays where it is dropped.
  d.Layout().allowOverlap = 1;
  Drag(QPoint(Item(2).rect.left + 5, Item(2).rect.top + 5), QPoint(first.left + 15, first.top + 6));
  EXPECT_TRUE(Item(2).rect.Intersects(first));
}

void WriteTwoByOnePicture(const std::string& path) {
  // A 40-byte header without the file header: 24 bits, 2 x 1.
  std::string bytes(40, '\0');
  bytes[0] = 40;
  bytes[4] = 2;
  bytes[8] = 1;
  bytes[12] = 1;
  bytes[14] = 24;
  bytes += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(DesignerTest, PicturesAreChosenWhenPlacedAndTheirCornersMoveDiagonally) {
  auto& d = Open();
  const std::string picture = dir.File("logo.bmp");
  WriteTwoByOnePicture(picture);
  int asked = 0;
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest&) {
    ++asked;
    return QString::fromStdString(picture);
  });
  Place(34, QPoint(100, 100), QPoint(200, 200));
  EXPECT_EQ(asked, 1);
  ASSERT_NE(d.ItemPicture(34), nullptr);
  EXPECT_EQ(Item(34).Name(), picture);
  // The rectangle takes the picture's proportions.
  EXPECT_EQ(Item(34).rect, (Rect{100, 100, 200, 150}));
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kBitmapFolder),
            dir.path().string());

  // Already on the page: its corner follows the pointer along the diagonal,
  // so 30 right of and 10 below the corner grows it by 10 both ways.
  Press(QPoint(199, 149));
  MoveTo(QPoint(199, 149));
  const Rect grabbed = Item(34).rect;
  EXPECT_EQ(grabbed, (Rect{100, 100, 199, 149}));
  MoveTo(QPoint(grabbed.right + 30, grabbed.bottom + 10));
  Release(QPoint(grabbed.right + 30, grabbed.bottom + 10));
  EXPECT_EQ(Item(34).rect, (Rect{100, 100, grabbed.right + 10, grabbed.bottom + 10}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(boxes.Count(), 0u);

  // A picture that has gone is reported when it is read again.
  std::remove(picture.c_str());
  QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(150, 130));
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error oepning file " + picture);
  EXPECT_EQ(boxes.Boxes()[1].text, "Error loading bitmap " + picture);
  EXPECT_EQ(d.ItemPicture(34), nullptr);
  EXPECT_EQ(Item(34).placed, 1);
}

// Stored names are Windows-1252; the files are named in UTF-8.
TEST_F(DesignerTest, ALayoutAndAPictureNamedBeyondAsciiOpenAndListRight) {
  const std::string picture = dir.File("größe.bmp");
  WriteTwoByOnePicture(picture);
  reports::ReportLayout layout;
  layout.Reset({});
  layout.EnforceSlotPlan();
  layout.items[34].placed = 1;
  layout.items[34].rect = {100, 100, 200, 150};
  layout.items[34].SetName(*platform::StoredTextOfFileName(picture));
  const std::string layoutName = "Gr\xF6\xDF" "e.rpt";  // "Größe.rpt" in the code page
  std::string error;
  ASSERT_TRUE(reports::ReportLibrary(dir.path().string()).Save(layoutName, layout, &error)) << error;
  ASSERT_TRUE(std::filesystem::is_regular_file(dir.File("Größe.rpt")));

  auto& d = Open();
  EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last()->text : "");
  EXPECT_NE(d.ItemPicture(34), nullptr);
  EXPECT_EQ(d.ReportList()->currentText(), QStringLiteral("Größe.rpt"));
  EXPECT_EQ(reports::LastReport(), "GR\xF6\xDF" "E.RPT");
}

// A picture that names a FIFO, a device or a folder is refused at once,
// like a file that is not there: the designer neither blocks nor reads
// without end.
TEST_F(DesignerTest, PicturesNamingAFifoADeviceOrAFolderAreRefused) {
  const std::string fifo = dir.File("pipe.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::symlink("/dev/zero", dir.File("zero.bmp").c_str());
  std::filesystem::create_directory(dir.File("folder.bmp"));
  // A layout file that is a FIFO is not listed, and not opened.
  ASSERT_EQ(::mkfifo(dir.File("pipe.rpt").c_str(), 0600), 0);
  CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, "pipe.rpt");

  reports::ReportLayout layout;
  layout.Reset({});
  layout.EnforceSlotPlan();
  layout.items[34].placed = 1;
  layout.items[34].rect = {100, 100, 200, 150};
  for (const std::string& path : {fifo, dir.File("zero.bmp"), std::string("/dev/zero"),
                                  dir.File("folder.bmp")}) {
    SCOPED_TRACE(path);
    layout.items[34].SetName(path);
    std::string error;
    ASSERT_TRUE(reports::ReportLibrary(dir.path().string()).Save("a.rpt", layout, &error));
    CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, "pipe.rpt");
    boxes.Clear();
    auto& d = Open();
    EXPECT_EQ(d.ReportList()->findText(QStringLiteral("pipe.rpt")), -1);
    EXPECT_EQ(d.ReportList()->currentText(), QStringLiteral("a.rpt"));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Error oepning file " + path);
    EXPECT_EQ(boxes.Boxes()[1].text, "Error loading bitmap " + path);
    EXPECT_EQ(d.ItemPicture(34), nullptr);
    designer.reset();
  }
}

TEST_F(DesignerTest, PlacingATextOrTheDuplicateOpensItsDialog) {
  struct Case {
    int slot;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {0, {}},
      {30, {"reports::ui::CTextItemDlg"}},
      {38, {"reports::ui::CDuplicateFieldDlg"}},
  };
  auto& d = Open();
  int y = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    dialogs.clear();
    Place(c.slot, QPoint(100, y), QPoint(200, y + 20));
    EXPECT_EQ(dialogs, c.opened);
    EXPECT_EQ(Item(c.slot).placed, 1);
    // Moved again later, it opens nothing.
    dialogs.clear();
    Drag(QPoint(150, y + 10), QPoint(160, y + 10));
    EXPECT_TRUE(dialogs.empty());
    y += 40;
  }
  EXPECT_EQ(d.DragTarget(), reports::ui::kDragNone);
}

TEST_F(DesignerTest, RubberBandSelectsAGroupThatMovesOnlyWhenItStaysOnThePage) {
  auto& d = Open();
  EditItem(3).placed = 1;
  EditItem(3).rect = {100, 100, 150, 120};
  EditItem(31).placed = 1;
  EditItem(31).rect = {200, 100, 260, 120};
  d.update();

  // Touching one item selects nothing.
  Drag(QPoint(80, 80), QPoint(110, 110));
  EXPECT_TRUE(d.GroupRect().IsEmpty());
  // Touching two selects both, framed two pixels outside their union.
  Drag(QPoint(90, 90), QPoint(210, 115));
  EXPECT_EQ(d.GroupRect(), (Rect{98, 98, 262, 122}));

  // Dragged by a point inside it: both move.
  Drag(QPoint(120, 99), QPoint(135, 109));
  EXPECT_EQ(Item(3).rect, (Rect{115, 110, 165, 130}));
  EXPECT_EQ(Item(31).rect, (Rect{215, 110, 275, 130}));
  EXPECT_TRUE(d.GroupRect().IsEmpty());

  // A group pushed out of the visible page springs back.
  Drag(QPoint(90, 90), QPoint(220, 125));
  ASSERT_FALSE(d.GroupRect().IsEmpty());
  Drag(QPoint(120, 109), QPoint(120 - 110, 109));
  EXPECT_EQ(Item(3).rect, (Rect{115, 110, 165, 130}));
  EXPECT_EQ(Item(31).rect, (Rect{215, 110, 275, 130}));
}

TEST_F(DesignerTest, CellCornerDragChangesTheLabelsPerPage) {
  auto& d = Open();
  const Rect cell = d.Layout().cell;
  Press(QPoint(cell.right, cell.bottom));
  EXPECT_EQ(d.DragTarget(), reports::ui::kDragCellCorner);
  MoveTo(QPoint(106, 88));
  Release(QPoint(106, 88));
  EXPECT_EQ(d.Layout().cell, (Rect{6, 38, 106, 88}));
  // Landscape 1056 x 816 from the area's corner (6, 38): 10 across, 15 down.
  EXPECT_EQ(d.ColsEdit()->text(), QStringLiteral("10"));
  EXPECT_EQ(d.RowsEdit()->text(), QStringLiteral("15"));
}

TEST_F(DesignerTest, ScrollingStopsAtThePageEdges) {
  auto& d = Open();
  QScrollBar* bar = d.HorizontalBar();
  const QPoint leftArrow(3, bar->height() / 2);
  const QPoint rightArrow(bar->width() - 3, bar->height() / 2);
  QTest::mouseClick(bar, Qt::LeftButton, {}, rightArrow);
  EXPECT_EQ(d.Layout().scrollX, 10);
  for (int i = 0; i < 100; ++i) QTest::mouseClick(bar, Qt::LeftButton, {}, rightArrow);
  const int limit = d.PageWidth() + d.DesignRect().left - d.DesignRect().right;
  EXPECT_EQ(d.Layout().scrollX, limit);
  for (int i = 0; i < 3; ++i) QTest::mouseClick(bar, Qt::LeftButton, {}, leftArrow);
  EXPECT_EQ(d.Layout().scrollX, limit - 30);
  for (int i = 0; i < 100; ++i) QTest::mouseClick(bar, Qt::LeftButton, {}, leftArrow);
  EXPECT_EQ(d.Layout().scrollX, 0);

  // Items are placed in page coordinates.
  QScrollBar* vertical = d.VerticalBar();
  QTest::mouseClick(vertical, Qt::LeftButton, {},
                    QPoint(vertical->width() / 2, vertical->height() - 3));
  EXPECT_EQ(d.Layout().scrollY, 10);
  Place(5, QPoint(100, 100), QPoint(200, 130));
  EXPECT_EQ(Item(5).rect, (Rect{100, 110, 200, 140}));
}

TEST_F(DesignerTest, RecordModeStepsThroughTheIndex) {
  book.rows = {{"Adams", "Ann"}, {"Baker", "Bob"}};
  book.rows[0][28] = "first notes";
  auto& d = Open();
  EditItem(0).placed = 1;
  EditItem(0).rect = {100, 100, 200, 120};
  EditItem(38).placed = 1;
  EditItem(38).rect = {100, 200, 200, 220};
  EditItem(38).duplicateSource = 1;
  // The option is set in the options dialog.
  onDialog = [](QDialog& dialog) {
    auto& options = dynamic_cast<reports::ui::CFieldOptionsDlg&>(dialog);
    QTest::mouseClick(options.LoadRecordCheck(), Qt::LeftButton);
    QTest::mouseClick(options.OkButton(), Qt::LeftButton);
    return dialog.result();
  };
  QTest::mouseClick(d.Button(reports::ui::kIdOptions), Qt::LeftButton);
  ASSERT_EQ(d.Layout().loadSelectedRecord, 1);
  EXPECT_TRUE(d.Button(reports::ui::kIdNext)->isVisible());
  EXPECT_EQ(Item(0).Name(), "Adams");
  EXPECT_EQ(Item(28).Name(), "first notes");
  EXPECT_EQ(d.ItemDisplayText(38), "Ann");

  QToolButton* next = d.Button(reports::ui::kIdNext);
  QToolButton* prev = d.Button(reports::ui::kIdPrev);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(Item(0).Name(), "Baker");
  EXPECT_EQ(d.ItemDisplayText(38), "Bob");
  // Past the last row the items are empty; back again shows the last.
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(d.CurrentRecordId(), 0);
  EXPECT_EQ(Item(0).Name(), "");
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(Item(0).Name(), "Baker");

  // Off again: the items show field names.
  QTest::mouseClick(d.Button(reports::ui::kIdOptions), Qt::LeftButton);
  EXPECT_EQ(Item(0).Name(), "Last");
  EXPECT_FALSE(next->isVisible());
}

TEST_F(DesignerTest, RightClicksAndDoubleClicksOpenTheItemDialogs) {
  auto& d = Open();
  EditItem(2).placed = 1;
  EditItem(2).rect = {100, 100, 200, 120};
  EditItem(30).placed = 1;
  EditItem(30).rect = {100, 140, 200, 160};
  EditItem(38).placed = 1;
  EditItem(38).rect = {100, 180, 200, 200};
  struct Case {
    QPoint at;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {QPoint(300, 300), {}},  // empty space names no item
      {QPoint(150, 110), {"reports::ui::CFieldAttributesDlg"}},
      {QPoint(150, 150), {"reports::ui::CTextItemDlg"}},
      {QPoint(150, 190), {"reports::ui::CDuplicateFieldDlg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.y());
    dialogs.clear();
    RightClick(c.at);
    EXPECT_EQ(dialogs, c.opened);
  }
  // A double click opens only the duplicate's dialog.
  dialogs.clear();
  QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(150, 110));
  QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_TRUE(dialogs.empty());
  QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(150, 190));
  EXPECT_EQ(dialogs, std::vector<std::string>{"reports::ui::CDuplicateFieldDlg"});
  // The release of the click that opened a dialog moves nothing.
  EXPECT_EQ(Item(38).rect, (Rect{100, 180, 200, 200}));
}

TEST_F(DesignerTest, RightClickInAGroupAlignsEveryItemWhollyInside) {
  auto& d = Open();
  EditItem(2).placed = 1;
  EditItem(2).rect = {100, 100, 200, 120};
  EditItem(31).placed = 1;
  EditItem(31).rect = {100, 130, 200, 150};
  EditItem(38).placed = 1;
  EditItem(38).rect = {100, 160, 200, 180};
  EditItem(4).placed = 1;
  EditItem(4).rect = {300, 100, 400, 120};
  Drag(QPoint(90, 90), QPoint(150, 170));
  ASSERT_EQ(d.GroupRect(), (Rect{98, 98, 202, 182}));
  EditItem(5).placed = 1;  // only touches the group
  EditItem(5).rect = {202, 98, 300, 110};

  onDialog = [](QDialog& dialog) {
    auto& attributes = dynamic_cast<reports::ui::CFieldAttributesDlg&>(dialog);
    EXPECT_FALSE(attributes.PrefixEdit()->isEnabled());
    QTest::mouseClick(attributes.Alignment()->Button(2), Qt::LeftButton);
    dialog.reject();
    return dialog.result();
  };
  RightClick(QPoint(300, 300));  // anywhere while a group is selected
  ASSERT_EQ(dialogs, std::vector<std::string>{"reports::ui::CFieldAttributesDlg"});
  EXPECT_EQ(Item(2).alignment, 2);
  EXPECT_EQ(Item(31).alignment, 2);
  EXPECT_EQ(Item(38).alignment, 2);
  EXPECT_EQ(Item(4).alignment, 0);
  EXPECT_EQ(Item(5).alignment, 0);
}

TEST_F(DesignerTest, SavedLayoutsOpenAgainAndAnExistingFileIsOnlyReplacedOnYes) {
  auto& d = Open();
  EditItem(2).placed = 1;
  EditItem(2).rect = {100, 100, 200, 120};
  d.ReportList()->setFocus();
  QTest::keyClicks(d.ReportList()->lineEdit(), QStringLiteral("ab"));
  QTest::mouseClick(d.Button(reports::ui::kIdSave), Qt::LeftButton);
  std::ifstream file(dir.File("ab.RPT"), std::ios::binary | std::ios::ate);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(static_cast<long>(file.tellg()), 23844);
  EXPECT_EQ(reports::LastReport(), "ab.RPT");
  EXPECT_EQ(d.ReportList()->currentText(), QStringLiteral("ab.RPT"));

  // Saving over it asks first; No keeps the file.
  EditItem(2).rect = {300, 100, 400, 120};
  boxes.QueueAnswer(platform::IDNO);
  QTest::mouseClick(d.Button(reports::ui::kIdSave), Qt::LeftButton);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "'ab.RPT' exists do you wish to overwrite it ?");
  EXPECT_EQ(boxes.Last()->caption, "Save");

  QTest::mouseClick(d.Button(reports::ui::kIdOpen), Qt::LeftButton);
  EXPECT_EQ(Item(2).rect, (Rect{100, 100, 200, 120}));
  EXPECT_EQ(Item(2).placed, 1);
  EXPECT_EQ(d.UnplacedList()->findData(2), -1);
  EXPECT_EQ(reports::LastReport(), "AB.RPT");
}

// A report name typed in the list that the code page cannot hold is refused
// by Save and Open: nothing is written or opened, the layout shown stays and
// the list keeps the name as typed.
TEST_F(DesignerTest, TypedReportNamesTheCodePageCannotHoldAreRefused) {
  auto& d = Open();
  EditItem(2).placed = 1;
  EditItem(2).rect = {100, 100, 200, 120};
  struct Case {
    int button;
    const char* typed;
    const char* lastReport;  // remembered afterwards: nothing stored when refused
  };
  const Case cases[] = {
      {reports::ui::kIdSave, "日本", ""},
      {reports::ui::kIdSave, "größe", "gr\xF6\xDF" "e.RPT"},
      {reports::ui::kIdOpen, "日本", "gr\xF6\xDF" "e.RPT"},
      {reports::ui::kIdOpen, "größe", "GR\xF6\xDF" "E.RPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Open would replace the edited layout by the saved one.
    const Rect edited =
        c.button == reports::ui::kIdSave ? Rect{300, 100, 400, 120} : Rect{500, 100, 600, 120};
    EditItem(2).rect = edited;
    QLineEdit* edit = d.ReportList()->lineEdit();
    edit->setFocus();
    edit->clear();
    test_qt::TypeText(edit, QString::fromUtf8(c.typed));
    const std::size_t boxesBefore = boxes.Count();
    QTest::mouseClick(d.Button(c.button), Qt::LeftButton);
    EXPECT_EQ(reports::LastReport("<none>"), c.lastReport);
    const bool refused = std::string(c.typed) == "日本";
    if (refused) {
      ASSERT_EQ(boxes.Count(), boxesBefore + 1);
      EXPECT_NE(boxes.Last()->text.find("cannot be stored"), std::string::npos);
      EXPECT_EQ(d.ReportList()->currentText(), QString::fromUtf8(c.typed));
      EXPECT_EQ(Item(2).rect, edited);
    } else {
      EXPECT_EQ(boxes.Count(), boxesBefore);
    }
  }
  // The one layout written, opened again as it was saved.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("größe.RPT")));
  EXPECT_EQ(Item(2).rect, (Rect{300, 100, 400, 120}));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("日本"), std::string::npos);
}

TEST_F(DesignerTest, ARefusedLayoutFileLeavesTheResetLayout) {
  std::ofstream(dir.File("bad.rpt"), std::ios::binary) << std::string(23844, 'x');
  CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, "bad.rpt");
  auto& d = Open();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Invalid report version for report BAD.RPT");
  EXPECT_EQ(UnplacedSlots().size(), 38u);
  EXPECT_EQ(d.Layout().items[30].Name(), "TEXT");
  // It is not remembered, so the next start is quiet and selects no entry.
  EXPECT_EQ(reports::LastReport("<none>"), "");
  designer.reset();
  auto& again = Open();
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(again.ReportList()->currentIndex(), -1);
}

// The refusal at start-up comes before the designer is shown; its box belongs
// to the shown window the designer opens over, not to the hidden designer.
TEST_F(DesignerTest, TheStartUpRefusalBoxBelongsToAShownWindow) {
  std::ofstream(dir.File("bad.rpt"), std::ios::binary) << std::string(23844, 'x');
  CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, "bad.rpt");
  platform::ui::QtMessageBoxService realBoxes;
  platform::ScopedMessageBoxService scoped(realBoxes);
  QWidget main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QString text;
  QWidget* owner = nullptr;
  bool ownerShown = false;
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      QTimer::singleShot(10, answer);
      return;
    }
    text = box->text();
    owner = box->parentWidget();
    ownerShown = owner != nullptr && owner->isVisible();
    box->button(QMessageBox::Ok)->click();
  };
  QTimer::singleShot(0, answer);
  reports::ui::CPreviewDlg starting(book, &printer, &main);
  EXPECT_EQ(text, QStringLiteral("Invalid report version for report BAD.RPT"));
  EXPECT_EQ(owner, &main);
  EXPECT_TRUE(ownerShown);
}

TEST_F(DesignerTest, ExitEnterAndEscapeEndTheDesignerWithoutSaving) {
  const std::function<void(reports::ui::CPreviewDlg&)> ways[] = {
      [](reports::ui::CPreviewDlg& d) {
        QTest::mouseClick(d.Button(reports::ui::kIdExit), Qt::LeftButton);
      },
      [](reports::ui::CPreviewDlg& d) { QTest::keyClick(&d, Qt::Key_Return); },
      [](reports::ui::CPreviewDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
  };
  for (const auto& end : ways) {
    auto& d = Open();
    EditItem(0).placed = 1;
    end(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(reports::ReportLibrary(dir.path().string()).List().empty());
}

TEST_F(DesignerTest, PrintingEndsTheDesigner) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("labels.pdf")));
  auto& d = Open();
  EditItem(0).placed = 1;
  EditItem(0).rect = {100, 100, 200, 120};
  QTest::mouseClick(d.Button(reports::ui::kIdPrint), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(std::ifstream(dir.File("labels.pdf")).good());
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
}  // namespace reports_test
