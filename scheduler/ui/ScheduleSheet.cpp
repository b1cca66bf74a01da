/*
 * Edits one event of the active schedule on three tabbed pages, with a column of buttons beside
 * them. LoadEvent fills the pages and remembers both the event id and the document it came from.
 * Add, Update and Delete then work on the schedule file, mark the document modified and end in
 * Finish, which hides the editor and refreshes the list and the view. Add and Update first check
 * that the action names can be stored, then collect the entries with GatherEvent. Test uses the
 * entries as typed and stores nothing.
 */
#include "scheduler/ui/ScheduleSheet.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QTabWidget>

#include "common/ui/DrawUtil.h"
#include "scheduler/ScheduleFile.h"
#include "scheduler/ui/ScheduleActionPage.h"
#include "scheduler/ui/ScheduleDescriptionPage.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleEventActions.h"
#include "scheduler/ui/ScheduleFrameOperations.h"
#include "scheduler/ui/ScheduleTimePage.h"
#include "scheduler/ui/ScheduleView.h"

namespace {

// In pixels. A button starts 54 from the right edge (52 and a margin of 2) and the tabs end 57
// from it, which leaves a gap of 3.
constexpr int kButtonWidth = 52;
constexpr int kExtraWidth = 57;

// A button drawn in the program's own look: etched label, raised frame, sunken
// and shifted while pressed, a grey label while disabled.
class SheetButton : public QPushButton {
 public:
  SheetButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setObjectName(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kDrawLightGrey));
    const bool down = isDown();
    const platform::Rect frame{0, 0, width() - 1, height() - 1};
    Draw3dFrameDC(painter, frame, down ? (isEnabled() ? 0x2u : 0xAu) : kDrawRaised);
    platform::Rect label{0, 0, width(), height()};
    if (down) label.Offset(1, 1);
    painter.setPen(QColor(isEnabled() ? kDrawBlack : kDrawDarkGrey));
    painter.setFont(font());
    DrawEtchedTextDC(painter, text().left(29).toStdString(), label,
                     kTextCenter | kTextVCenter | kTextSingleLine);
    // QPushButton's own painting is not called, so the focus mark has to be drawn here too, 4
    // pixels in and clear of the frame.
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = rect().adjusted(4, 4, -4, -4);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
};

}  // namespace

CScheduleSheet::CScheduleSheet(QWidget* parent) : QWidget(parent) {
  tabs_ = new QTabWidget(this);
  // The pages are made without a parent; addTab gives them to the tab widget, which then owns
  // them.
  description_ = new CScheduleDescriptionPage;
  time_ = new CScheduleTimePage;
  action_ = new CScheduleActionPage;
  tabs_->addTab(description_, QStringLiteral("Description"));
  tabs_->addTab(time_, QStringLiteral("Time"));
  tabs_->addTab(action_, QStringLiteral("Action"));
  add_ = new SheetButton(QStringLiteral("Add"), this);
  delete_ = new SheetButton(QStringLiteral("Delete"), this);
  update_ = new SheetButton(QStringLiteral("Update"), this);
  help_ = new SheetButton(QStringLiteral("Help"), this);
  connect(add_, &QPushButton::clicked, this, &CScheduleSheet::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CScheduleSheet::OnDelete);
  connect(update_, &QPushButton::clicked, this, &CScheduleSheet::OnUpdate);
  connect(help_, &QPushButton::clicked, this, &CScheduleSheet::OnHelp);
  connect(action_, &CScheduleActionPage::testRequested, this, &CScheduleSheet::OnTest);
  // Nothing is loaded yet. LoadEvent keeps the rule from here on: either Add is enabled, or Delete
  // and Update are.
  delete_->setEnabled(false);
  update_->setEnabled(false);
  const QSize pages = tabs_->sizeHint().expandedTo(QSize(380, 300));
  tabs_->resize(pages);
  resize(pages.width() + kExtraWidth, pages.height());
  // The first size is also the smallest, at least 437 by 300, so the pages never get less room
  // than they start with.
  setMinimumSize(size());
  setFocusProxy(tabs_);
}

QPushButton* CScheduleSheet::Button(int id) const {
  switch (id) {
    case kIdAdd:
      return add_;
    case kIdDelete:
      return delete_;
    case kIdUpdate:
      return update_;
    case kIdHelp:
      return help_;
    default:
      return nullptr;
  }
}

void CScheduleSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  tabs_->setGeometry(0, 0, w - kExtraWidth, h);
  const int c = h / 6;
  // Help lowest, its bottom 40 pixels above the sheet's; the others above it.
  int bottom = h - 40;
  // Placed from the bottom up with one pixel between them. At a height of 300 each is 50 high:
  // Help starts at 210, Update at 159, Delete at 108 and Add at 57.
  for (QPushButton* button : {help_, update_, delete_, add_}) {
    button->setGeometry(w - kButtonWidth - 2, bottom - c, kButtonWidth, c);
    bottom -= c + 1;
  }
}

// The id and its document are remembered together, even when no such event is found, because an id
// means something only in its own schedule. LoadedSchedule relies on the pair.
void CScheduleSheet::LoadEvent(int day, std::uint32_t id) {
  loaded_ = id;
  CScheduleDoc* doc = GetActiveScheduleDoc();
  loadedFrom_ = doc;
  // Any other day, such as kKeepDay (-1), leaves the field alone.
  if (day >= 1 && day <= 31) time_->SetDay(day);
  scheduler::ScheduleEvent event;
  // Without a document, or when GetEvent finds nothing under the id, control falls through to the
  // state for a new event.
  if (doc != nullptr && doc->ScheduleFile()->GetEvent(id, event)) {
    add_->setEnabled(false);
    delete_->setEnabled(true);
    update_->setEnabled(true);
    description_->SetTitle(event.title);
    description_->SetDescription(event.description);
    action_->SetSound(event.sound);
    action_->SetCommand(event.command);
    action_->SetMessage(event.messageFlag != 0);
    time_->Show(event);
    return;
  }
  add_->setEnabled(true);
  delete_->setEnabled(false);
  update_->setEnabled(false);
  description_->SetTitle({});
  description_->SetDescription({});
  // The rest keeps the entries of the event shown last.
  if (CScheduleView* view = doc != nullptr ? doc->GetScheduleView() : nullptr) {
    time_->SetMonthAndYear(view->ShownMonth(), view->ShownYear());
    // The view's selected day only fills an empty field, so a day passed in or left from before
    // wins over it.
    if (!time_->HasDay()) time_->SetDay(view->SelectedDay());
  }
}

// An empty title or description leaves the event's own text, so clearing one before Update keeps
// the old text. Sound and command are copied even when empty, so clearing those removes the
// action.
void CScheduleSheet::GatherEvent(scheduler::ScheduleEvent& event) const {
  if (const std::string title = description_->Title(); !title.empty()) event.title = title;
  if (const std::string text = description_->Description(); !text.empty()) event.description = text;
  event.messageFlag = action_->Message() ? 1 : 0;
  event.sound = action_->Sound();
  event.command = action_->Command();
  time_->Gather(event);
}

// Has to run before GatherEvent, so that a refused name stops the operation while the schedule is
// still untouched.
bool CScheduleSheet::ActionNamesStorable() {
  QLineEdit* refused = action_->UnstorableName();
  if (refused == nullptr) return true;
  // The field shows as typed, to be corrected.
  tabs_->setCurrentWidget(action_);
  // The Action tab is brought to the front first, so that the field can be seen when it takes the
  // focus.
  refused->setFocus();
  return false;
}

// Null once another schedule has become active or the loaded one is gone. Update and Delete then
// do nothing, instead of applying the remembered id to a different file.
CScheduleDoc* CScheduleSheet::LoadedSchedule() const {
  CScheduleDoc* doc = GetActiveScheduleDoc();
  return doc != nullptr && doc == loadedFrom_.data() ? doc : nullptr;
}

// Comes after the change to the file, because the list and the view read the file again here.
void CScheduleSheet::Finish() {
  if (auto* frame = scheduler::ui::GetScheduleFrameOperations()) {
    frame->HideSchedule();
    frame->ShowEventsWindow();
  }
  if (CScheduleDoc* doc = GetActiveScheduleDoc())
    if (CScheduleView* view = doc->GetScheduleView()) view->update();
}

void CScheduleSheet::OnAdd() {
  // A new event belongs to no earlier document, so it goes to the schedule active now, not to the
  // one remembered by LoadEvent.
  CScheduleDoc* doc = GetActiveScheduleDoc();
  if (doc == nullptr || !ActionNamesStorable()) return;
  scheduler::ScheduleEvent event;
  GatherEvent(event);
  doc->ScheduleFile()->AddEvent(event);
  doc->SetModified();
  Finish();
}

void CScheduleSheet::OnUpdate() {
  CScheduleDoc* doc = LoadedSchedule();
  if (doc == nullptr || !ActionNamesStorable()) return;
  scheduler::ScheduleEvent event;
  // The stored event is the starting point, so whatever GatherEvent does not overwrite is carried
  // over. If the record has gone, nothing is stored, but the editor still closes.
  if (doc->ScheduleFile()->GetEvent(loaded_, event)) {
    GatherEvent(event);
    // The edited event is stored before the old one goes, so nothing is lost
    // when it cannot be.
    doc->ScheduleFile()->AddEvent(event, loaded_);
    doc->SetModified();
  }
  Finish();
}

void CScheduleSheet::OnDelete() {
  CScheduleDoc* doc = LoadedSchedule();
  // When the record cannot be deleted, the document is not marked modified and the editor stays
  // open.
  if (doc == nullptr || !doc->ScheduleFile()->DeleteRecord(loaded_)) return;
  doc->SetModified();
  Finish();
}

void CScheduleSheet::OnHelp() {
  if (auto* frame = scheduler::ui::GetScheduleFrameOperations()) {
    frame->HidePopups();
    frame->UpdateRecordCount();
    frame->WinHelp(scheduler::ui::kEditorHelpContext);
  }
}

// Works without any open schedule, since it reads only the pages. The sound plays to its end
// before the message shows, and the command starts last.
void CScheduleSheet::OnTest() {
  if (!ActionNamesStorable()) return;
  scheduler::ui::ScheduleEventActions actions(/*waitForSound=*/true);
  const std::string sound = action_->Sound();
  if (!sound.empty()) actions.PlaySound(sound);
  // The checkbox alone decides, so the box shows even with both texts empty; a blank line parts
  // title and description.
  if (action_->Message())
    actions.ShowMessage(description_->Title() + "\n\n" + description_->Description());
  const std::string command = action_->Command();
  if (!command.empty()) actions.StartCommand(command);
}
