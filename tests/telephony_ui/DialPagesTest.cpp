// The Voice, Phone Access, Phone Location and Phone Hardware pages, driven
// with clicks and keys: what they show of the record and the location, and
// how each edit reaches the location.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtCommandBus.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/ChainCombo.h"
#include "telephony/ui/DialAccessPage.h"
#include "telephony/ui/DialHardwarePage.h"
#include "telephony/ui/DialLocationPage.h"
#include "telephony/ui/DialPhonePage.h"
#include "telephony/ui/DialSheet.h"
#include "tests/postal/PostalTestSupport.h"
#include "tests/support/QtWait.h"
#include "tests/telephony_ui/TestCallLogBook.h"

namespace {

using telephony::CPhoneLocation;
using telephony::ui::CDialSheet;

// USA with New York and Los Angeles area codes, and a one-zone Freedonia.
postal::PostalTable ZonedTable() {
  using postal_test::MakeCountry;
  using postal_test::MakeState;
  // Row order counts: the country list shows the table in this order, so Freedonia is row 2, the
  // row that the Location page test clicks and then expects as the selected country.
  postal::PostalTable table;
  table.countries.push_back(MakeCountry("Afghanistan", 93, {MakeState(postal::kNoStates, "")}));
  // Each pair is an area code and its zone in hours. The gap from -5 to -8 gives the three hours
  // between the two numbers of the Voice page test.
  table.countries.push_back(
      MakeCountry("USA", 1, {MakeState("New York", "NY", {})}, {{212, -5}, {310, -8}}));
  // With -1 in place of an area code, the one zone, 2, holds for the whole country.
  table.countries.push_back(MakeCountry("Freedonia", 7, {MakeState("North", "NO", {})}, {{-1, 2}}));
  return table;
}

// Gives each test a temporary program folder, a fixed clock, a saved default location and a record
// with two phone numbers. A test calls Open to get the sheet on that record, then works on its
// pages with mouse and key events and reads the results from the sheet's location.
class DialPagesTest : public postal_test::PostalTest {
 protected:
  void SetUp() override {
    PostalTest::SetUp();
    // Set before the settings path is asked for further down, so that the program folder is
    // already the temporary one by then.
    platform::SetProgramDirectoryForTesting(dir.path().string());
    // 16:05:06 is what the Voice page must show as "04 :05 PM" for a number in the location's own
    // zone.
    platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 16, 5, 6));
    Load(database, ZonedTable());
    locationPath = dir.File("home.location");
    // Nothing has been written at this path yet, so opening it leaves the object with default
    // values. Its bytes then become the file that the settings name.
    CPhoneLocation location(0, nullptr, false);
    location.OpenLocationFile(locationPath, false);  // the default location
    ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", "Location File",
                                             locationPath));
    // Field 11 is the country and fields 12 and 13 are the phone numbers, which become rows 0 and
    // 1 of the Voice page's list. 212 is also the default location's area code, while 310 lies in
    // another zone.
    id = book.Add({{3, "Smith"}, {11, "USA"}, {12, "(212) 555-0100"}, {13, "(310) 555-0199"}});
  }
  void TearDown() override {
    // The sheet goes first, while the book, database and command bus it was opened with still
    // exist and before the clock and program path are put back.
    sheet.reset();
    // The responders capture a path local to the test body by reference. That path is gone by now,
    // so the responder must not outlive the test.
    platform::ui::SetFileDialogResponderForTesting(nullptr);
    platform::ResetClockForTesting();
    platform::SetProgramPathForTesting("");
    PostalTest::TearDown();
  }

  // Opens a sheet on the record now in id, so a test that wants another record sets id first. The
  // returned reference holds only until sheet is reset or replaced.
  CDialSheet& Open(int tab) {
    sheet = std::make_unique<CDialSheet>(nullptr, id, book, &database);
    sheet->show();
    // The clicks are aimed with tabRect and visualItemRect, which need a window that is laid out
    // and on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    // Keyboard focus is given only within the active window, and the combos take their text when
    // Tab moves the focus away.
    QApplication::setActiveWindow(sheet.get());
    ShowTab(tab);
    return *sheet;
  }
  // Changes tabs with a real click on the tab bar, so the sheet goes through the same steps as for
  // a user.
  void ShowTab(int tab) {
    QTabBar* bar = sheet->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    // A failed ASSERT leaves only this helper. The calling test goes on and records the failure.
    ASSERT_EQ(sheet->Tabs()->currentIndex(), tab);
  }
  // The cast is unchecked: the page type named by the caller must be the one that belongs to the
  // tab index.
  template <typename Page>
  Page* PageAt(int tab) {
    return static_cast<Page*>(sheet->Page(tab));
  }
  // Types text into an editable combo in place of its text, then leaves it
  // with Tab.
  void TypeInto(QComboBox* combo, const QString& text) {
    // An uneditable combo has no line edit and returns null here, so only editable combos may be
    // passed.
    QLineEdit* edit = combo->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A selects the old text, so the first typed key replaces it rather than adding to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no key at all and would leave the old text in place; Delete
    // removes the selection instead.
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Delete);
    } else {
      QTest::keyClicks(edit, text);
    }
    // Leaving the edit is what makes the page take the text, so checks on the location belong
    // after this call.
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  bool SaveEnabled() const { return sheet->Button(CDialSheet::kSaveButton)->isEnabled(); }

  // Members are destroyed in reverse order. The sheet is declared last and the scoped bus after
  // the bus, so each goes before the things it refers to.
  postal::CPostalDatabase database;
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  std::string locationPath;
  test_telephony::TestBook book;
  books::RecordId id = 0;
  std::unique_ptr<CDialSheet> sheet;
};

// The label follows the selected number: the zone of its area code is compared with that of the
// location's own area code.
TEST_F(DialPagesTest, VoicePageShowsTheTimeAtTheChosenNumber) {
  Open(CDialSheet::kVoice);
  auto* page = PageAt<telephony::ui::CDialPhonePage>(CDialSheet::kVoice);
  QLabel* time = page->LocalTimeLabel();
  // Own area 212: the same zone.
  EXPECT_EQ(time->text(), QStringLiteral("04 :05 PM"));
  EXPECT_EQ(time->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  QTreeWidget* numbers = page->NumberList();
  // Row 1 is field 13 with area code 310. Zone -8 against the own -5 takes three hours from 16:05,
  // which gives 13:05, shown as "01 :05 PM".
  QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                    numbers->visualItemRect(numbers->topLevelItem(1)).center());
  // Los Angeles is three hours behind.
  EXPECT_EQ(page->SelectedField(), 13);
  EXPECT_EQ(time->text(), QStringLiteral("01 :05 PM"));
  // Moving the selection by key must update the label just as a click does, here back to row 0.
  QTest::keyClick(numbers, Qt::Key_Up);
  EXPECT_EQ(time->text(), QStringLiteral("04 :05 PM"));
  sheet.reset();

  // A record without phone numbers leaves nothing to select, so the time must be blank rather than
  // the location's own.
  id = book.Add({{3, "Nobody"}});
  Open(CDialSheet::kVoice);
  page = PageAt<telephony::ui::CDialPhonePage>(CDialSheet::kVoice);
  EXPECT_EQ(page->NumberList()->topLevelItemCount(), 0);
  EXPECT_TRUE(page->LocalTimeLabel()->text().isEmpty());
}

// Follows the card number chain through adding, repeating and deleting a text, with the combo and
// the location compared after the steps.
TEST_F(DialPagesTest, AccessCombosAddDeleteAndChooseChainItems) {
  Open(CDialSheet::kAccess);
  auto* page = PageAt<telephony::ui::CDialAccessPage>(CDialSheet::kAccess);
  CPhoneLocation& location = sheet->Location();
  EXPECT_FALSE(sheet->Button(CDialSheet::kDialButton)->isEnabled());
  EXPECT_EQ(page->ChainComboOf(telephony::kChainInternational)->currentText(), "01");
  EXPECT_EQ(page->ChainComboOf(telephony::kChainLongDistance)->currentText(), "1");
  // "default" takes row 0, which leaves 40 rows for the carriers.
  ASSERT_EQ(page->CarrierCombo()->count(), 41);
  EXPECT_EQ(page->CarrierCombo()->itemText(0), "default");

  // Leaving a combo untouched changes nothing.
  TypeInto(page->ChainComboOf(telephony::kChainInternational), "01");
  // Passing through a combo with its text unchanged must not count as an edit, or Save would light
  // up for nothing.
  EXPECT_FALSE(SaveEnabled());

  telephony::ui::CChainCombo* card = page->ChainComboOf(telephony::kChainCardNumber);
  TypeInto(card, "4111 2222");
  // A text not yet in the chain is added as a new item at its head.
  EXPECT_EQ(location.GetItemText(location.ChainHead(telephony::kChainCardNumber)), "4111 2222");
  EXPECT_EQ(card->currentText(), "4111 2222");
  // The item data of a combo row is the handle of its chain item, not a row number. Later edits
  // find their item through it.
  EXPECT_EQ(card->itemData(card->currentIndex()).toInt(),
            location.ChainHead(telephony::kChainCardNumber));
  EXPECT_TRUE(SaveEnabled());
  EXPECT_TRUE(location.Modified());
  // The same text again adds nothing.
  TypeInto(card, "4111 2222");
  // The two texts are the new card number and the empty item that the chain had from the start.
  EXPECT_EQ(location.ChainTexts(telephony::kChainCardNumber).size(), 2u);
  // Emptied and left: the selected card number goes.
  TypeInto(card, "");
  // Only the selected item is removed. The empty item stays, so the chain still has something to
  // select.
  EXPECT_EQ(location.ChainTexts(telephony::kChainCardNumber), std::vector<std::string>{""});

  QComboBox* carrier = page->CarrierCombo();
  carrier->setFocus();
  QTest::keyClick(carrier, Qt::Key_Down);
  QTest::keyClick(carrier, Qt::Key_Down);
  // For the carrier the header keeps the row itself: two steps down from row 0 give 2.
  EXPECT_EQ(location.Header().Selected(telephony::kChainCarrier), 2);
}

// Works through the controls from top to bottom on one sheet, so each step starts from the
// location the step before it left behind.
TEST_F(DialPagesTest, LocationPageEditsNameAreaCodeAndCountryAndOpensAnotherFile) {
  Open(CDialSheet::kLocation);
  auto* page = PageAt<telephony::ui::CDialLocationPage>(CDialSheet::kLocation);
  CPhoneLocation& location = sheet->Location();
  EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("My Location"));
  EXPECT_EQ(page->AreaCodes()->currentText(), QStringLiteral("212"));
  // Stops the test if a row is missing, since item(2) is used further down.
  ASSERT_EQ(page->Countries()->count(), 3);

  QTest::mouseClick(page->NameEdit(), Qt::LeftButton);
  // The click may put the cursor inside the name. End moves it behind the last letter, so " 2" is
  // appended.
  QTest::keyClick(page->NameEdit(), Qt::Key_End);
  QTest::keyClicks(page->NameEdit(), " 2");
  // No Tab is sent here: the name reaches the location with each key, unlike the text of the
  // editable combos.
  EXPECT_EQ(location.Header().Name(), "My Location 2");
  EXPECT_TRUE(SaveEnabled());

  // A new area code becomes the head of its chain, which the rules dial by.
  TypeInto(page->AreaCodes(), "312");
  EXPECT_EQ(location.ChainTexts(telephony::kChainAreaCode),
            (std::vector<std::string>{"312", "212"}));
  // Choosing the old one from the list changes only the selection.
  QComboBox* areas = page->AreaCodes();
  areas->setFocus();
  // In the combo 212 stands above 312, the reverse of the chain's order. One step up therefore
  // selects row 0 while the head of the chain remains 312.
  QTest::keyClick(areas, Qt::Key_Up);
  EXPECT_EQ(areas->currentText(), QStringLiteral("212"));
  EXPECT_EQ(location.Header().Selected(telephony::kChainAreaCode), 0);
  EXPECT_EQ(location.ChainTexts(telephony::kChainAreaCode).front(), "312");

  QListWidget* countries = page->Countries();
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // list widget.
  QTest::mouseClick(countries->viewport(), Qt::LeftButton, {},
                    countries->visualItemRect(countries->item(2)).center());
  // The chosen country replaces the chain's content, whereas a new area code is put in front of
  // the old ones.
  EXPECT_EQ(location.ChainTexts(telephony::kChainCountry), std::vector<std::string>{"Freedonia"});
  EXPECT_EQ(location.Header().Selected(telephony::kChainCountry), 2);

  // Open reads another file and shows it.
  const std::string office = dir.File("office.location");
  {
    // The second location differs from the default in its name alone, so its area code is 212
    // again and the 312 typed above must disappear from the page.
    CPhoneLocation other(0, nullptr, false);
    other.OpenLocationFile(office, false);
    other.Header().SetName("Office");
    ASSERT_TRUE(platform::WriteFileAtomically(office, other.FileBytes(false)));
  }
  // Answers the file dialog at once with this path, so the click on Open can run to its end
  // without a user.
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return QString::fromStdString(office); });
  QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
  EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("Office"));
  EXPECT_EQ(page->AreaCodes()->currentText(), QStringLiteral("212"));
  // The reference taken before Open still serves: the file is read into the sheet's own location,
  // which then counts as modified.
  EXPECT_TRUE(location.Modified());
}

// Guards against controls that keep handles or values of the location they were first filled from,
// once Open has put another one in its place.
TEST_F(DialPagesTest, PagesShownBeforeOpenShowTheOpenedLocation) {
  // Saved without its empty items, the office location's handles name other
  // chains than the home location's do.
  const std::string office = dir.File("office.location");
  {
    CPhoneLocation other(0, nullptr, false);
    other.OpenLocationFile(office, false);
    other.Header().SetName("Office");
    // These three values differ from what the pages show for the home location, so a page that was
    // not refreshed gives itself away.
    other.Header().SetUseTelephony(0);
    other.Header().SetComPort(3);
    other.Header().SetLogCalls(0);
    ASSERT_TRUE(platform::WriteFileAtomically(office, other.FileBytes(true)));
  }
  Open(CDialSheet::kVoice);
  auto* voice = PageAt<telephony::ui::CDialPhonePage>(CDialSheet::kVoice);
  // The home location logs calls. This is the starting state that must have turned by the time the
  // Voice page is shown again.
  EXPECT_TRUE(voice->LogCallsBox()->isChecked());
  // Visiting the tabs before Open makes their pages fill their controls from the home location,
  // which is the state under test.
  ShowTab(CDialSheet::kAccess);
  ShowTab(CDialSheet::kHardware);
  ShowTab(CDialSheet::kLocation);
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return QString::fromStdString(office); });
  QTest::mouseClick(PageAt<telephony::ui::CDialLocationPage>(CDialSheet::kLocation)->OpenButton(),
                    Qt::LeftButton);
  CPhoneLocation& location = sheet->Location();
  ASSERT_EQ(location.Header().Name(), "Office");

  ShowTab(CDialSheet::kAccess);
  auto* access = PageAt<telephony::ui::CDialAccessPage>(CDialSheet::kAccess);
  for (const int chain : {telephony::kChainLongDistance, telephony::kChainCardNumber,
                          telephony::kChainCardAccess, telephony::kChainInternational,
                          telephony::kChainOutsideLine}) {
    telephony::ui::CChainCombo* combo = access->ChainComboOf(chain);
    const std::vector<std::string> texts = location.ChainTexts(chain);
    ASSERT_EQ(combo->count(), static_cast<int>(texts.size())) << chain;
    for (int i = 0; i < combo->count(); ++i) {
      // A handle left over from the home location would give null or an item of another chain
      // here, so the item's own chain is compared as well as the count of rows.
      const telephony::LocationItem* item = location.GetItem(combo->itemData(i).toInt());
      ASSERT_NE(item, nullptr) << chain;
      EXPECT_EQ(item->chain, chain);
    }
  }
  // Emptying the card number frees nothing of another chain.
  TypeInto(access->ChainComboOf(telephony::kChainCardNumber), "");
  // Deleting works through the handle in the combo. A stale one could remove the long distance or
  // international item, so both chains are checked afterwards.
  EXPECT_EQ(location.ChainTexts(telephony::kChainLongDistance), std::vector<std::string>{"1"});
  EXPECT_EQ(location.ChainTexts(telephony::kChainInternational), std::vector<std::string>{"01"});
  std::string number = "(415) 555-0199";
  location.TranslateNumber(number, "USA");
  // The number is rewritten in place. 415 is not the own area 212, so the long distance "1 " takes
  // the place of the opening bracket and the rest stays.
  EXPECT_EQ(number, "1 415) 555-0199");

  ShowTab(CDialSheet::kHardware);
  auto* hardware = PageAt<telephony::ui::CDialHardwarePage>(CDialSheet::kHardware);
  // The port counts from zero: 3 is the fourth row, shown as "Com 4".
  EXPECT_EQ(hardware->PortCombo()->currentIndex(), 3);
  EXPECT_FALSE(hardware->UseTelephonyBox()->isChecked());
  EXPECT_TRUE(hardware->PulseButton()->isEnabled());
  ShowTab(CDialSheet::kVoice);
  EXPECT_FALSE(voice->LogCallsBox()->isChecked());

  const std::string saved = dir.File("saved.location");
  // Save asks for a file too, so the responder now has to name a new one and leave the office file
  // as it was.
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return QString::fromStdString(saved); });
  QTest::mouseClick(sheet->Button(CDialSheet::kSaveButton), Qt::LeftButton);
  // Reading into a fresh object checks the bytes on disk and not the location in memory.
  CPhoneLocation reread(0, nullptr, false);
  reread.OpenLocationFile(saved, false);
  EXPECT_EQ(reread.Header().Name(), "Office");
  EXPECT_EQ(reread.ChainTexts(telephony::kChainLongDistance), std::vector<std::string>{"1"});
  EXPECT_EQ(reread.ChainTexts(telephony::kChainInternational), std::vector<std::string>{"01"});
  EXPECT_EQ(reread.Header().ComPort(), 3);
}

// Covers the limits and the enabling of the modem controls as well as the way each edit reaches
// the location.
TEST_F(DialPagesTest, HardwarePageEditsPortDialingAndWait) {
  Open(CDialSheet::kHardware);
  auto* page = PageAt<telephony::ui::CDialHardwarePage>(CDialSheet::kHardware);
  CPhoneLocation& location = sheet->Location();
  ASSERT_EQ(page->PortCombo()->count(), 255);
  EXPECT_EQ(page->PortCombo()->itemText(0), QStringLiteral("Com 1"));
  EXPECT_EQ(page->PortCombo()->itemText(254), QStringLiteral("Com 255"));
  EXPECT_EQ(page->WaitSpin()->minimum(), 5);
  EXPECT_EQ(page->WaitSpin()->maximum(), 20);
  EXPECT_EQ(page->WaitSpin()->value(), 10);
  // The default location uses the line service: the modem's own controls wait.
  EXPECT_TRUE(page->UseTelephonyBox()->isChecked());
  // The list type is spelled out because the pointers have different widget types and share only
  // the base QWidget.
  for (QWidget* w : std::initializer_list<QWidget*>{page->PulseButton(), page->ToneButton(),
                                                    page->FastBox(), page->WaitSpin()})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(page->PortCombo()->isEnabled());

  QCheckBox* tapi = page->UseTelephonyBox();
  // A check box reacts only on its indicator and label, not over its whole width. Eight pixels
  // from the left edge hits the indicator.
  QTest::mouseClick(tapi, Qt::LeftButton, {}, QPoint(8, tapi->height() / 2));
  EXPECT_EQ(location.Header().UseTelephony(), 0);
  for (QWidget* w : std::initializer_list<QWidget*>{page->PulseButton(), page->ToneButton(),
                                                    page->FastBox(), page->WaitSpin()})
    EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(SaveEnabled());

  QTest::mouseClick(page->PulseButton(), Qt::LeftButton, {},
                    QPoint(8, page->PulseButton()->height() / 2));
  EXPECT_EQ(location.Header().ToneDialing(), 0);
  QTest::mouseClick(page->FastBox(), Qt::LeftButton, {}, QPoint(8, page->FastBox()->height() / 2));
  // Fast dialing is on in the default location, so one click turns it off.
  EXPECT_EQ(location.Header().FastDialing(), 0);

  QSpinBox* wait = page->WaitSpin();
  wait->setFocus();
  // Ten steps take the wait from 10 to its maximum of 20, and the last five must change nothing.
  for (int i = 0; i < 15; ++i) QTest::keyClick(wait, Qt::Key_Up);
  EXPECT_EQ(location.Header().WaitSeconds(), 20);  // never past the top
  QTest::keyClicks(wait, "7");                     // typing does nothing
  EXPECT_EQ(location.Header().WaitSeconds(), 20);

  QComboBox* port = page->PortCombo();
  port->setFocus();
  QTest::keyClick(port, Qt::Key_Down);
  QTest::keyClick(port, Qt::Key_Down);
  // Two steps down from row 0 give 2, the zero-based number of "Com 3".
  EXPECT_EQ(location.Header().ComPort(), 2);

  // The edits are offered for saving at End.
  boxes.QueueAnswer(platform::IDNO);
  // The answer must be queued before this click, because the question is asked while End is being
  // handled. No closes the sheet without a file dialog.
  QTest::mouseClick(sheet->Button(CDialSheet::kEndButton), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Location Modified");
}

}  // namespace
