#include "platform/ui/HelpWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace platform::ui {

namespace {
QPointer<HelpWindow>& Instance() {
  static QPointer<HelpWindow> window;
  return window;
}
}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner), label_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  layout->addWidget(buttons);
}

HelpWindow* HelpWindow::ShowTopic(QWidget* owner, int context) {
  QPointer<HelpWindow>& window = Instance();
  if (!window) window = new HelpWindow(owner);
  window->topic_ = context;
  window->label_->setText(QStringLiteral("Help topic %1").arg(context));
  window->show();
  window->raise();
  return window.data();
}

HelpWindow* HelpWindow::Current() {
  return Instance().data();
}

QString HelpWindow::Text() const {
  return label_->text();
}

}  // namespace platform::ui
