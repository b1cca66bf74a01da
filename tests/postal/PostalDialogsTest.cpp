// The record verification dialog, the postal-code picker and the fields
// message, on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <shared_mutex>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/WidgetText.h"
#include "postal/AddressQuery.h"
#include "postal/ui/FieldsMessageDlg.h"
#include "postal/ui/PostalCodePickerDlg.h"
#include "postal/ui/PostalFileDialog.h"
#include "postal/ui/RecordVerifyDlg.h"
#include "tests/postal/PostalTestSupport.h"

namespace postal_test {
namespace {

using postal::ui::CFieldsMessageDlg;
using postal::ui::CPostalCodePickerDlg;
using postal::ui::CRecordVerifyDlg;

// Drives the dialogs without a user by building them on the stack, setting their widgets and
// calling their slots directly. The fixture's query is the shared state: the roles are found
// first, AddRecord fills in the address, and a test sets matchResult before it builds a
// verification dialog. That dialog writes through the target and the database, while the picker
// writes its choice straight into the query. Index 204 matters beyond the table, since the picker
// falls back to that entry for an unknown country.
constexpr int kUsa = 204;

// Entry 0, filler countries up to "USA" at 204 with two states, then one more.
PostalTable DialogTable() {
  PostalTable table;
  for (int i = 0; i < 206; ++i) {
    table.countries.push_back(
        MakeCountry("Country " + std::to_string(i), 0, {MakeState(kNoStates, "")}));
  }
  // Oregon lists 97301 before 97201, so table order and sorted order differ; the picker tests rely
  // on both.
  table.countries[kUsa] =
      MakeCountry("USA", 1,
                  {MakeState("Illinois", "IL",
                             {{60601, "Chicago"}, {62701, "Springfield"}, {62702, "Springfield"}}),
                   MakeState("Oregon", "OR", {{97301, "Salem"}, {97201, "Portland"}})});
  table.countries[5] = MakeCountry("Freedonia", 7, {MakeState("North", "NO", {{100, "Zeta"}})});
  return table;
}

// Takes the place of the book's owner for the verification dialog: it holds the real record store,
// but only notes the index row replacements and the modified mark so that tests can inspect them.
class Target : public postal::ui::RecordVerifyTarget {
 public:
  explicit Target(const books::BookFields* fields) : store(fields) {}
  books::RecordStore& Store() override { return store; }
  // Field 3 holds the last name, so a replaced index row is expected to carry that text.
  int IndexColumnField() const override { return 3; }
  void ReplaceIndexRow(books::RecordId oldId, books::RecordId newId,
                       const std::string& text) override {
    replaced.push_back({oldId, newId, text});
  }
  void SetBookModified() override { modified = true; }

  struct Replacement {
    books::RecordId oldId, newId;
    std::string text;
  };
  books::RecordStore store;
  std::vector<Replacement> replaced;
  bool modified = false;
};

class PostalDialogsTest : public PostalTest {
 protected:
  void SetUp() override {
    PostalTest::SetUp();
    Load(database, DialogTable());
    fields.SetDefaults();
    // The roles must be known before AddRecord, because FillAddressFromRecord reads the record
    // through them.
    FindAddressRoles(fields, query);
  }

  // A record of the default book with this address; the query made from it.
  books::RecordId AddRecord(const std::string& city, const std::string& state,
                            const std::string& postal, const std::string& country) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 1, "Ada");
    books::SetBufferField(buffer.get(), 3, "Lovelace");
    books::SetBufferField(buffer.get(), 8, city);
    books::SetBufferField(buffer.get(), 9, state);
    books::SetBufferField(buffer.get(), 10, postal);
    books::SetBufferField(buffer.get(), 11, country);
    // The exclusive lock covers only the insertion and is released before the record is read back
    // into the query.
    std::unique_lock lock(target.store.Mutex());
    const books::RecordId id = target.store.AddRecord(buffer.get());
    lock.unlock();
    // Every call refills the one shared query, so after several records it describes the last one
    // added.
    FillAddressFromRecord(target.store, id, query, true);
    return id;
  }

  std::string Field(books::RecordId id, int field) {
    std::shared_lock lock(target.store.Mutex());
    // The text is copied while the lock is held, so the result stays valid after the lock is gone.
    return std::string(target.store.FieldText(id, field));
  }

  CPostalDatabase database;
  // Declared before target, whose store is built from its address; members are destroyed in
  // reverse order, so the fields outlive the store.
  books::BookFields fields;
  Target target{&fields};
  PostalQuery query;
};

TEST_F(PostalDialogsTest, TheFieldThatDisagreesIsRedOnYellow) {
  struct Case {
    int result;
    const char* highlighted;  // nullptr: nothing
  };
  // When neither city nor code is known, only the city is marked, not both fields.
  const Case cases[] = {
      {kMatchCodeOnly, "city"}, {kMatchCityOnly, "postal"},   {kMatchNeitherCityNorCode, "city"},
      {kMatchNoState, "state"}, {kMatchNoCountry, "country"}, {kMatch, nullptr},
      {kMatchFailed, nullptr}};
  AddRecord("Springfield", "IL", "62701", "USA");
  for (const Case& c : cases) {
    // The mark follows the stored result and not a new match: the record itself agrees with the
    // table in every case.
    query.matchResult = c.result;
    CRecordVerifyDlg dialog(&query, database, target, nullptr);
    QWidget* highlighted = dialog.Highlighted();
    if (!c.highlighted) {
      EXPECT_EQ(highlighted, nullptr) << c.result;
      continue;
    }
    ASSERT_NE(highlighted, nullptr) << c.result;
    EXPECT_EQ(highlighted->objectName().toStdString(), c.highlighted);
    EXPECT_TRUE(highlighted->styleSheet().contains("color: rgb(255, 0, 0)"));
    EXPECT_TRUE(highlighted->styleSheet().contains("background-color: rgb(255, 255, 0)"));
    for (QLineEdit* other : dialog.findChildren<QLineEdit*>()) {
      if (other != highlighted) {
        EXPECT_TRUE(other->styleSheet().isEmpty());
      }
    }
  }
}

TEST_F(PostalDialogsTest, TheDialogShowsTheRecordAndEntryZeroForAnUnknownCountry) {
  AddRecord("Springfield", "IL", "62701", "Atlantis");
  query.matchResult = kMatchNoCountry;
  CRecordVerifyDlg dialog(&query, database, target, nullptr);
  EXPECT_EQ(dialog.Edit(kRoleFirstName)->text(), "Ada");
  EXPECT_EQ(dialog.Edit(kRoleCity)->text(), "Springfield");
  EXPECT_EQ(dialog.Edit(kRolePostalCode)->text(), "62701");
  // The list includes entry 0, so a row in it equals the country's index in the database.
  EXPECT_EQ(dialog.CountryList()->count(), 206);
  EXPECT_EQ(dialog.CountryList()->currentIndex(), 0);
}

// Accepting does not edit the record in place. The fields are stored under a new id, the old
// record goes away, and the target and the query are both given the new id.
TEST_F(PostalDialogsTest, UpdateStoresTheFieldsAsANewRecordAndReplacesItsOwnIndexRow) {
  // This second record shows that the update touches neither another record nor its index row.
  const books::RecordId other = AddRecord("Salem", "OR", "97301", "USA");
  const books::RecordId id = AddRecord("Springfeld", "IL", "62701", "USA");
  query.matchResult = kMatchCodeOnly;
  CRecordVerifyDlg dialog(&query, database, target, nullptr);
  dialog.Edit(kRoleCity)->setText("Springfield");
  dialog.Edit(kRoleLastName)->setText("King");
  // Row 5 is Freedonia; its name is what ends up in the record's country field.
  dialog.CountryList()->setCurrentIndex(5);
  dialog.accept();

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(target.replaced.size(), 1u);
  EXPECT_EQ(target.replaced[0].oldId, id);
  const books::RecordId newId = target.replaced[0].newId;
  EXPECT_NE(newId, id);
  EXPECT_EQ(query.recordId, newId);
  EXPECT_EQ(target.replaced[0].text, "King") << "the text of the index column's field";
  EXPECT_TRUE(target.modified);
  {
    // The lock ends with this block because Field locks the same mutex itself, and one thread must
    // not lock a shared mutex twice.
    std::shared_lock lock(target.store.Mutex());
    EXPECT_FALSE(target.store.RecordExists(id));
    EXPECT_TRUE(target.store.RecordExists(other));
  }
  EXPECT_EQ(Field(newId, 8), "Springfield");
  EXPECT_EQ(Field(newId, 3), "King");
  EXPECT_EQ(Field(newId, 9), "IL") << "each role goes to its own field";
  EXPECT_EQ(Field(newId, 10), "62701");
  EXPECT_EQ(Field(newId, 11), "Freedonia");
}

TEST_F(PostalDialogsTest, CancelLeavesTheRecordAsItWas) {
  const books::RecordId id = AddRecord("Springfeld", "IL", "62701", "USA");
  query.matchResult = kMatchCodeOnly;
  CRecordVerifyDlg dialog(&query, database, target, nullptr);
  dialog.Edit(kRoleCity)->setText("Elsewhere");
  dialog.reject();
  EXPECT_TRUE(target.replaced.empty());
  EXPECT_EQ(Field(id, 8), "Springfeld");
  EXPECT_EQ(query.recordId, id);
}

TEST_F(PostalDialogsTest, AddNeedsTheWholeAddressAndAddsItOnce) {
  AddRecord("Peoria", "IL", "61602", "USA");
  query.matchResult = kMatchNeitherCityNorCode;
  CRecordVerifyDlg dialog(&query, database, target, nullptr);
  // One empty field is enough to refuse the addition: a message appears and Illinois keeps its
  // three cities.
  dialog.Edit(kRoleState)->clear();
  dialog.Add();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No enough fields filled out to add\nentry to "
                                                 "postal codes database."});
  EXPECT_EQ(database.GetCityCount(kUsa, 0), 3);

  // Cleared so that the check for no boxes below covers only the two later calls.
  boxes.Clear();
  dialog.Edit(kRoleState)->setText("Illinois");
  dialog.Add();
  EXPECT_EQ(database.GetCityCount(kUsa, 0), 4);
  // The first call stored Peoria with 61602, so this one finds a full match and adds nothing.
  dialog.Add();
  EXPECT_EQ(database.GetCityCount(kUsa, 0), 4) << "already there";
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(dialog.Edit(kRoleCity)->text(), "Peoria") << "the fields stay";
}

TEST_F(PostalDialogsTest, FindOpensThePickerAndTakesTheRowSelectedWhenItCloses) {
  // No city is called Portlnd, so the row has to be found through the code 97201.
  AddRecord("Portlnd", "Oregon", "97201", "USA");
  query.matchResult = kMatchCodeOnly;
  CRecordVerifyDlg dialog(&query, database, target, nullptr);
  dialog.Edit(kRolePostalCode)->setText("97201");
  // Must exist before Find is called, because Find blocks until the picker closes.
  platform::ui::ModalAnswerer answerer;  // closes the picker with Esc
  dialog.Find();
  ASSERT_FALSE(answerer.SeenWindows().empty());
  // Closing with Esc still takes over the selected row, which corrects the misspelt city.
  EXPECT_EQ(dialog.Edit(kRoleCity)->text(), "Portland");
  EXPECT_EQ(dialog.Edit(kRolePostalCode)->text(), "97201");
  EXPECT_EQ(dialog.Edit(kRoleState)->text(), "Oregon");
  EXPECT_EQ(dialog.CountryList()->currentIndex(), kUsa);
}

TEST_F(PostalDialogsTest, FieldsMessageChecksOnlyTheMissingRoles) {
  fields.SetFieldCode(10, books::kCodeText);
  // Has to run again after the field code changes, since the query keeps the roles found during
  // set-up.
  FindAddressRoles(fields, query);
  CFieldsMessageDlg dialog(query.roleFields, nullptr);
  for (int role = 0; role < kRoleCount; ++role) {
    const bool missing = role == kRolePostalCode;
    // A missing role's box is both ticked and enabled; the boxes of roles that were found are
    // neither.
    EXPECT_EQ(dialog.RoleBox(static_cast<AddressRole>(role))->isChecked(), missing) << role;
    EXPECT_EQ(dialog.RoleBox(static_cast<AddressRole>(role))->isEnabled(), missing) << role;
  }
  EXPECT_EQ(dialog.RoleBox(kRolePostalCode)->text(), "Postal Code");
}

QTreeWidgetItem* CurrentRow(const CPostalCodePickerDlg& picker) {
  return picker.CityList()->currentItem();
}

TEST_F(PostalDialogsTest, PickerOpensAtTheRecordsStateWithItsCityRowSelected) {
  // Two rows are called Springfield, so the name alone would stop at 62701; the code decides for
  // the second one, and case does not matter.
  AddRecord("springfield", "IL", "62702", "USA");
  CPostalCodePickerDlg picker(&query, database, "USA", "IL", nullptr);
  ASSERT_NE(picker.Tree()->currentItem(), nullptr);
  EXPECT_EQ(picker.Tree()->currentItem()->text(0), "Illinois");
  EXPECT_EQ(picker.CityList()->topLevelItemCount(), 3);
  ASSERT_NE(CurrentRow(picker), nullptr);
  EXPECT_EQ(CurrentRow(picker)->text(1), "62702");
  // Building the picker is enough to write the country and state indexes into the query.
  EXPECT_EQ(query.countryIndex, kUsa);
  EXPECT_EQ(query.stateIndex, 0);
}

// Oregon does exist under the fallback country, yet the picker opens at state index 0, Illinois.
TEST_F(PostalDialogsTest, PickerFallsBackToEntry204ForAnUnknownCountry) {
  AddRecord("Nowhere", "Oregon", "1", "Atlantis");
  CPostalCodePickerDlg picker(&query, database, "Atlantis", "Oregon", nullptr);
  EXPECT_EQ(query.countryIndex, kUsa);
  ASSERT_NE(picker.Tree()->currentItem(), nullptr);
  EXPECT_EQ(picker.Tree()->currentItem()->text(0), "Illinois")
      << "the state found before (none: 0) stays";
}

TEST_F(PostalDialogsTest, PickingAnotherStateAndRowFillsTheQueryWhenItCloses) {
  AddRecord("Chicago", "IL", "60601", "USA");
  CPostalCodePickerDlg picker(&query, database, "USA", "IL", nullptr);
  QTreeWidgetItem* usa = picker.Tree()->currentItem()->parent();
  // The change signal is handled at once, so the state index and the city list are already those
  // of Oregon on the next lines.
  picker.Tree()->setCurrentItem(usa->child(1));  // Oregon
  EXPECT_EQ(query.stateIndex, 1);
  ASSERT_EQ(picker.CityList()->topLevelItemCount(), 2);
  // The list starts in table order, which puts Portland second, after Salem.
  picker.CityList()->setCurrentItem(picker.CityList()->topLevelItem(1));
  // Rejecting the picker still passes the selected row to the query; there is no separate
  // confirming step here.
  picker.reject();
  EXPECT_EQ(query.City(), "Portland");
  EXPECT_EQ(query.PostalText(), "97201");
  EXPECT_EQ(query.countryIndex, kUsa);
}

TEST_F(PostalDialogsTest, ClosingThePickerWithoutARowLeavesTheQuery) {
  AddRecord("Chicago", "IL", "60601", "USA");
  CPostalCodePickerDlg picker(&query, database, "USA", "IL", nullptr);
  // This removes the selection only; Qt leaves the view's current item in place.
  picker.CityList()->clearSelection();
  picker.reject();
  EXPECT_EQ(query.City(), "Chicago");
  EXPECT_EQ(query.PostalText(), "60601");
}

TEST_F(PostalDialogsTest, PickerSortsTheListByItsOwnCountry) {
  AddRecord("Salem", "OR", "97301", "USA");
  CPostalCodePickerDlg picker(&query, database, "USA", "OR", nullptr);
  // Selecting a country item changes the query's country but not the list.
  picker.Tree()->setCurrentItem(picker.Tree()->topLevelItem(4));  // Freedonia
  EXPECT_EQ(query.countryIndex, 5);
  ASSERT_EQ(picker.CityList()->topLevelItemCount(), 2);
  // The rows must still compare as Oregon's although the query now points to Freedonia: by code
  // 97201 comes before 97301, so Portland moves to the top.
  picker.CityList()->sortItems(1, Qt::AscendingOrder);
  EXPECT_EQ(picker.CityList()->topLevelItem(0)->text(0), "Portland");
  picker.CityList()->sortItems(0, Qt::DescendingOrder);
  EXPECT_EQ(picker.CityList()->topLevelItem(0)->text(0), "Salem");
}

TEST(PostalFileDialogTest, AsksForAPostalCodesFileInTheDataDirectory) {
  platform::ui::FileDialogRequest seen;
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest& r) {
    seen = r;
    // A null string stands for a cancelled dialog, which the caller sees as an empty optional.
    return QString();
  });
  postal::ui::PostalFileDialog dialog(nullptr);
  EXPECT_EQ(dialog.BrowseForPostalFile("/data/books"), std::nullopt);
  EXPECT_FALSE(seen.save);
  EXPECT_EQ(seen.directory, "/data/books");
  EXPECT_EQ(seen.nameFilters, QStringList{"Postal Codes (*.codes)"});
  // The chosen path comes back unchanged, even from a directory other than the one the dialog
  // started in.
  platform::ui::SetFileDialogResponderForTesting(
      [](const platform::ui::FileDialogRequest&) { return QString("/data/other/Postal.Codes"); });
  EXPECT_EQ(dialog.BrowseForPostalFile("/data/books"), "/data/other/Postal.Codes");
  platform::ui::SetFileDialogResponderForTesting({});
}

}  // namespace
}  // namespace postal_test
