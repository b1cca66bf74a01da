/*
 * Answers modal dialogs from a timer, which keeps firing inside the nested event loop of a
 * dialog's exec() while its caller is blocked. Each poll takes at most one dialog, uses up the
 * next queued answer, records what was seen and then closes the dialog.
 */
#include "platform/ui/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "platform/MessageBox.h"

namespace platform::ui {

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDOK:
      return QMessageBox::Ok;
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    // NoButton matches no button of a box, so Poll goes on to its fallbacks.
    default:
      return QMessageBox::NoButton;
  }
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
  timer_.start();
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  auto* dialog = qobject_cast<QDialog*>(modal);
  if (dialog == nullptr || !dialog->isVisible()) return;
  // A window being answered stays visible for a moment; answer it once.
  if (dialog->property("corvellaAnswered").toBool()) return;
  // Marked, and its answer taken, before the click: code run by the click may open another dialog,
  // and a nested poll must find the next answer in front.
  dialog->setProperty("corvellaAnswered", true);

  const int answer = answers_.empty() ? IDCANCEL : answers_.front();
  if (!answers_.empty()) answers_.pop_front();

  Seen seen{QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(), {}};
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    seen.text = box->text();
    seen_.push_back(seen);
    QAbstractButton* button = box->button(ButtonOf(answer));
    // A box lacking the wanted button gets its escape button, or is rejected if it reports none.
    if (button == nullptr) button = box->escapeButton();
    if (button != nullptr) {
      button->click();
    } else {
      box->reject();
    }
    return;
  }
  seen_.push_back(seen);
  if (answer == IDOK || answer == IDYES) {
    dialog->accept();
  } else {
    dialog->reject();
  }
}

}  // namespace platform::ui
