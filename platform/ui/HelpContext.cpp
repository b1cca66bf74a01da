/*
 * Ties help topics to widgets and shows the right one on F1. The context number is kept as a
 * dynamic property on the widget, and HelpContextOf climbs the parents until it finds one. The key
 * filter passes that number to ShowHelp, which prefers the command set by the application to the
 * help window.
 */
#include "platform/ui/HelpContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include "platform/ui/HelpWindow.h"

namespace platform::ui {

namespace {

constexpr const char* kProperty = "corvellaHelpContext";

std::function<void(int)>& Command() {
  static std::function<void(int)> command;
  return command;
}

class HelpKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Installed on the application, the filter sees the events of objects that are not widgets
    // too; those pass on untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped before the comparison. F1 with Ctrl or Alt is left to the widget.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_F1 || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier))
      return false;
    // The key goes to the focused widget first; its nearest window or page
    // with a topic decides.
    auto* from = static_cast<QWidget*>(watched);
    ShowHelp(HelpContextOf(from), from->window());
    // Ends the event here; otherwise the key press could travel on to the parent widgets and show
    // help again.
    return true;
  }
};

}  // namespace

void SetHelpContext(QWidget* widget, int context) {
  if (widget != nullptr) widget->setProperty(kProperty, context);
}

int HelpContextOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant value = w->property(kProperty);
    // A widget without the property gives an invalid value and the climb goes on. A context of 0
    // that was set is valid and ends it.
    if (value.isValid()) return value.toInt();
  }
  return 0;
}

void SetHelpCommand(std::function<void(int context)> command) {
  Command() = std::move(command);
}

void ShowHelp(int context, QWidget* owner) {
  if (Command()) {
    Command()(context);
    return;
  }
  HelpWindow::ShowTopic(owner, context);
}

void InstallHelpKey() {
  static HelpKeyFilter* filter = nullptr;
  // A call made before the application object exists leaves filter null, so a later call can still
  // install it.
  if (filter != nullptr || qApp == nullptr) return;
  filter = new HelpKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace platform::ui
