/*
 * Shows a message box for a request and turns the pressed button into the result value the caller
 * expects. Show picks the thread, CreateMessageBox builds the box, and MessageResultOf reads the
 * answer back. The last two are linked by a property on the box that maps each button to its
 * result, so nothing outside the box has to remember the request.
 */
#include "platform/ui/QtMessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <vector>

#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace platform::ui {

namespace {

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int result;
};

// The order of each list matters, because a request's defaultButton is an index into it: for
// YesNoCancel, 1 means No. A value outside the enumeration falls through the switch and gets a
// single OK button.
std::vector<ButtonChoice> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return {{QMessageBox::Ok, IDOK}};
    case MessageButtons::OkCancel:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MessageButtons::YesNo:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MessageButtons::YesNoCancel:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MessageButtons::RetryCancel:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MessageButtons::AbortRetryIgnore:
      return {{QMessageBox::Abort, IDABORT},
              {QMessageBox::Retry, IDRETRY},
              {QMessageBox::Ignore, IDIGNORE}};
  }
  return {{QMessageBox::Ok, IDOK}};
}

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

const char* kResultProperty = "corvellaResults";

// A box belongs to a window that is shown: one owned by a window not shown yet
// (a dialog still being built) or hidden would open beneath the others, so it
// goes to the nearest shown window that owns that one, else the main window.
QWidget* ShownOwner(QWidget* owner) {
  if (owner == nullptr || owner->window()->isVisible()) return owner;
  // Each step climbs to a parent and then to that parent's top-level window, so whole windows are
  // tested for visibility, not the widgets inside them.
  for (QWidget* w = owner->window()->parentWidget(); w != nullptr; w = w->parentWidget()) {
    w = w->window();
    if (w->isVisible()) return w;
  }
  if (QWidget* main = MainWindow(); main != nullptr && main->isVisible()) return main;
  return owner;
}

}  // namespace

QMessageBox* CreateMessageBox(const MessageBoxRequest& request) {
  QWidget* owner = ShownOwner(WidgetOf(request.owner));
  auto* box = new QMessageBox(owner);
  box->setIcon(IconOf(request.icon));
  box->setWindowTitle(request.caption.empty() ? QString::fromLatin1(kDefaultMessageCaption)
                                              : FromAnsi(request.caption));
  box->setText(FromAnsi(request.text));
  // Without this, Qt guesses the format, and a text that looks like HTML would be shown as markup.
  box->setTextFormat(Qt::PlainText);

  const std::vector<ButtonChoice> choices = ButtonsOf(request.buttons);
  QMessageBox::StandardButtons buttons;
  QVariantMap results;
  for (const ButtonChoice& choice : choices) {
    buttons |= choice.button;
    // Map keys are strings, so the button's number is written as decimal text; MessageResultOf has
    // to form its key in the same way.
    results.insert(QString::number(choice.button), choice.result);
  }
  box->setStandardButtons(buttons);
  box->setProperty(kResultProperty, results);
  // An index outside the list falls back to the first button. With YesNo, 1 selects No, while 2 or
  // -1 selects Yes.
  const size_t index =
      request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < choices.size()
          ? static_cast<size_t>(request.defaultButton)
          : 0;
  box->setDefaultButton(choices[index].button);
  // With an owner, only its window hierarchy is blocked. Without one the modality stays unset, and
  // exec() then makes the box application-modal.
  if (owner != nullptr) box->setWindowModality(Qt::WindowModal);
  return box;
}

int MessageResultOf(const QMessageBox& box) {
  // Esc and the close box press the escape button that QMessageBox picks (Cancel,
  // No, or the only button), so a box is rarely left without a pressed button.
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return IDCANCEL;
  const QVariantMap results = box.property(kResultProperty).toMap();
  // A button that is not in the map counts as a cancel, as does a box that lacks the property.
  return results.value(QString::number(box.standardButton(clicked)), IDCANCEL).toInt();
}

int QtMessageBoxService::Show(const MessageBoxRequest& request) {
  auto show = [&request]() {
    QMessageBox* box = CreateMessageBox(request);
    if (request.foreground) {
      box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box->exec();
    // The result is read before the delete, since the clicked button and the map belong to the
    // box.
    const int result = MessageResultOf(*box);
    delete box;
    return result;
  };
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return IDCANCEL;
  if (QThread::currentThread() == app->thread()) return show();
  int result = IDCANCEL;
  // The references to request and result lie on the worker's stack. They stay valid because Send
  // returns only after the call has run.
  calls_.Send([&] { result = show(); });
  return result;
}

}  // namespace platform::ui
