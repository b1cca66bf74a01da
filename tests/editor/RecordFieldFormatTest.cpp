/*
 * Drives the masked line edit with simulated keys, mouse clicks, clipboard contents and input
 * method events. The field acts as a plain edit until it is attached; once it has a mask, literals
 * such as brackets and hyphens stay in place and characters go into the slots between them. Values
 * enter by typing, by pasting or as stored text loaded position by position, and are read back
 * either with the literals or without them. Key and focus behaviour depends on an active window,
 * so the fixture waits for one before a test begins.
 */
#include "editor/ui/RecordFieldFormat.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A dialog-like parent with the masked edit between two plain edits.
class RecordFieldFormatTest : public ::testing::Test {
 protected:
  // The edits are children of the page, which deletes them. The clipboard is shared by the whole
  // process, so it is cleared to keep text copied by an earlier test out of the next one.
  void SetUp() override {
    page.resize(400, 120);
    auto* layout = new QVBoxLayout(&page);
    before = new QLineEdit(&page);
    field = new CRecordFieldFormat(&page);
    after = new QLineEdit(&page);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QGuiApplication::clipboard()->clear();
  }

  // Attach comes before the choice of mask. A failed ASSERT in this helper leaves the helper but
  // not the calling test, which then runs on with an unmasked field.
  void Attach(int mask) {
    ASSERT_TRUE(field->Attach());
    ASSERT_TRUE(field->SetMaskByIndex(mask));
  }

  QWidget page;
  QLineEdit* before = nullptr;
  CRecordFieldFormat* field = nullptr;
  QLineEdit* after = nullptr;
};

TEST_F(RecordFieldFormatTest, TypingFollowsTheMask) {
  Attach(1);
  EXPECT_EQ(field->text(), "(   )    -    ");
  EXPECT_FALSE(field->isModified());
  // The x is refused because the first slots take digits, while the last four take letters. Ten
  // characters remain and fill the ten slots.
  QTest::keyClicks(field, "5x55123abcd");
  EXPECT_EQ(field->text(), "(555) 123-abcd");
  EXPECT_TRUE(field->isModified());
  std::string value = field->DisplayText();
  EXPECT_TRUE(field->HasText(value));
  EXPECT_EQ(value, "(555) 123-abcd");

  QTest::keyClick(field, Qt::Key_Home);
  EXPECT_EQ(field->cursorPosition(), 1);
  QTest::keyClick(field, Qt::Key_Delete);
  // Deleting the first 5 pulls the later characters left across the literals: 555123abcd becomes
  // 55123abcd and one slot is free at the end.
  EXPECT_EQ(field->text(), "(551) 23a-bcd ");
  QTest::keyClick(field, Qt::Key_End);
  // Position 13 is the free slot just after the d, so the two backspaces below remove d and c.
  EXPECT_EQ(field->cursorPosition(), 13);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text(), "(551) 23a-b   ");
  ASSERT_TRUE(field->CanUndo());
  // One Undo takes back both backspaces and leaves the whole text selected.
  EXPECT_TRUE(field->Undo());
  EXPECT_EQ(field->text(), "(551) 23a-bcd ");
  EXPECT_EQ(field->selectedText(), field->text());
}

TEST_F(RecordFieldFormatTest, ClipboardKeys) {
  Attach(1);
  field->LoadValue("(555) 123-4567");
  field->selectAll();
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "5551234567");
  EXPECT_EQ(field->text(), "(555) 123-4567");

  // Positions 6 to 8 hold "123". Cutting them moves 4567 up, so 456 stands before the hyphen and 7
  // after it.
  field->setSelection(6, 3);
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "123");
  EXPECT_EQ(field->text(), "(555) 456-7   ");
  EXPECT_EQ(field->cursorPosition(), 6);

  QGuiApplication::clipboard()->setText("9876543210");
  field->setCursorPosition(1);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "(987) 654-3210");
}

TEST_F(RecordFieldFormatTest, UrlFieldKeepsControlKeysForTheClipboard) {
  Attach(13);
  EXPECT_EQ(field->cursorPosition(), 7);
  QTest::keyClicks(field, "www.");
  QGuiApplication::clipboard()->setText(QStringLiteral("ex\u00e9.org"));
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  std::string text;
  field->GetText(text, true);
  // GetText leaves out the prefix and the padding, and gives the accented letter as the single
  // code page byte E9.
  EXPECT_EQ(text, "www.ex\xE9.org");
  EXPECT_EQ(field->text().left(18), QStringLiteral("http://www.ex\u00e9.org"));

  field->setSelection(7, 4);
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "www.");
  // A character outside the code page is refused, not typed as "?".
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0416"));
  QApplication::sendEvent(field, &press);
  field->GetText(text, true);
  EXPECT_EQ(text, "www.ex\xE9.org");
}

TEST_F(RecordFieldFormatTest, StoredValuesLoadWithoutShifting) {
  Attach(9);
  // The blanks in the middle hold the place of the missing part. If they were dropped, 97 would
  // slide into the second pair.
  std::string value = "12/  /97";
  DDX_FieldFormatText(false, *field, value, true);
  EXPECT_EQ(field->text(), "12/  /97");
  // A plain setText from a page is taken as a stored value too.
  field->setText("  /31/  ");
  EXPECT_EQ(field->text(), "  /31/  ");

  ASSERT_TRUE(field->SetMaskByIndex(13));
  field->LoadValue("http://www.example.org");
  EXPECT_TRUE(field->text().startsWith("http://www.example.org "));
  EXPECT_EQ(field->text().size(), 66);

  DDX_FieldFormatText(true, *field, value, true);
  // Saving strips the literal prefix and the blanks that pad the field to 66 positions.
  EXPECT_EQ(value, "www.example.org");
}

TEST_F(RecordFieldFormatTest, EmptyFieldHasNoText) {
  Attach(6);
  std::string value = field->DisplayText();
  EXPECT_FALSE(field->HasText(value));
  // HasText takes its argument by reference and leaves it empty when nothing was typed, so a bare
  // mask is not stored as a value.
  EXPECT_EQ(value, "");
  QTest::keyClicks(field, "12345");
  value = field->DisplayText();
  EXPECT_TRUE(field->HasText(value));
  EXPECT_EQ(value, "12345-    ");
}

TEST_F(RecordFieldFormatTest, ClickAfterTheTextSnapsTheCaret) {
  Attach(5);
  field->LoadValue("12");
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 10, field->height() / 2));
  // The click lands near the right edge, but the caret goes to 2, the first slot after "12", so
  // the typed 3 leaves no gap.
  EXPECT_EQ(field->cursorPosition(), 2);
  QTest::keyClicks(field, "3");
  EXPECT_EQ(field->text(), "123  ");
}

TEST_F(RecordFieldFormatTest, FocusSelectsAllOrPlacesTheCaret) {
  Attach(1);
  field->LoadValue("(555) 123-4567");
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), field->text());

  // The record pages' behaviour: no select-all, Insert toggles, insert mode.
  field->SetSelectAllOnFocus(false);
  field->SetInsertKeyToggles(true);
  field->SetInsertMode(true);
  after->setFocus();
  field->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(field->hasSelectedText());
  // Position 1 is the first slot behind the opening bracket.
  EXPECT_EQ(field->cursorPosition(), 1);
  QTest::keyClick(field, Qt::Key_Insert);
  EXPECT_FALSE(field->InsertMode());
}

TEST_F(RecordFieldFormatTest, InsertModeAndTheEndOfTheField) {
  Attach(5);
  field->SetInsertMode(true);
  QTest::keyClicks(field, "1245");
  field->setCursorPosition(2);
  QTest::keyClicks(field, "3");
  EXPECT_EQ(field->text(), "12345");
  field->setCursorPosition(5);
  // The caret stands behind the fifth and last slot, so the 6 has nowhere to go and is dropped
  // without pushing anything out.
  QTest::keyClicks(field, "6");
  EXPECT_EQ(field->text(), "12345");
}

TEST_F(RecordFieldFormatTest, InputMethodCommitIsTyped) {
  Attach(4);
  QInputMethodEvent event(QString(), {});
  event.setCommitString("12a3");
  QApplication::sendEvent(field, &event);
  // The committed string is filtered like typed keys: the a is dropped and 123 fills the first
  // group.
  EXPECT_EQ(field->text(), "123-  -    ");
}

TEST_F(RecordFieldFormatTest, ReadOnlyFieldOnlyCopies) {
  Attach(5);
  field->LoadValue("12345");
  field->setReadOnly(true);
  QTest::keyClicks(field, "9");
  QTest::keyClick(field, Qt::Key_Backspace);
  field->selectAll();
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  // SetUp cleared the clipboard, so the empty text shows that Ctrl+C copied nothing. The direct
  // call to Copy still works.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
  EXPECT_TRUE(field->Copy());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "12345");
  field->Cut();
  EXPECT_FALSE(field->Paste());
  EXPECT_EQ(field->text(), "12345");
}

TEST_F(RecordFieldFormatTest, DetachedFieldIsAPlainEdit) {
  std::string value = "kept";
  EXPECT_FALSE(field->HasText(value));
  // Without a mask HasText returns false and leaves the string as it was.
  EXPECT_EQ(value, "kept");
  QTest::keyClicks(field, "free text");
  EXPECT_EQ(field->text(), "free text");

  EXPECT_TRUE(DDX_FieldFormat(*field, 5));
  EXPECT_TRUE(field->IsAttached());
  EXPECT_EQ(field->text(), "     ");
  // An attached field is left alone, whatever the number.
  EXPECT_TRUE(DDX_FieldFormat(*field, 99));
  field->Detach();
  EXPECT_FALSE(DDX_FieldFormat(*field, 99));
  QTest::keyClicks(field, "1");
  // The refused mask number leaves the earlier five-slot mask at work: the 1 takes the first slot,
  // and the text does not grow to six characters.
  EXPECT_EQ(field->text(), "1    ");
}

TEST_F(RecordFieldFormatTest, ReturnGoesToTheDialog) {
  Attach(5);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(field, &press);
  // An event left unaccepted passes on to the parent widget, which is how a dialog gets to act on
  // Return.
  EXPECT_FALSE(press.isAccepted());
  EXPECT_EQ(field->text(), "     ");
}

}  // namespace
