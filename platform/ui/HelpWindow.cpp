/*
 * Shows help pages in one window that is reused for every topic. ShowTopic turns a context number
 * into a page and hands it to ShowPage; links, Contents and Back end there too, so page, title,
 * topic and Back button change together. The window is held in a static guarded pointer, which
 * becomes null when a parent deletes the window, and the next topic then builds a new one.
 */
#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ui/HelpContext.h"
#include "platform/ui/HelpPages.h"
#include "resources/HelpContexts.h"

namespace platform::ui {

namespace {
QPointer<HelpWindow>& Instance() {
  static QPointer<HelpWindow> window;
  return window;
}

// Owned through parents, across window boundaries.
bool IsOwnedBy(const QWidget* widget, const QWidget* owner) {
  // The walk starts at the widget itself, so a window counts as owned by itself and is never made
  // its own parent.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == owner) return true;
  }
  return false;
}
}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("help"));
  setWindowTitle(QStringLiteral("Corvella Help"));
  // F1 in the help window tells how to use it.
  SetHelpContext(this, HelpContext::kUsingHelp);
  // Closing only hides the window, so its page and history are still there for the next topic.
  setAttribute(Qt::WA_DeleteOnClose, false);
  browser_->setObjectName(QStringLiteral("page"));
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::OnLink);

  auto* buttons = new QDialogButtonBox(this);
  auto* contents = buttons->addButton(QStringLiteral("&Contents"), QDialogButtonBox::ActionRole);
  contents->setObjectName(QStringLiteral("contents"));
  back_ = buttons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
  back_->setObjectName(QStringLiteral("back"));
  buttons->addButton(QDialogButtonBox::Close);
  connect(contents, &QPushButton::clicked, this,
          [this] { ShowPage(HelpPages::ContentsPage(), true); });
  connect(back_, &QPushButton::clicked, this, &HelpWindow::OnBack);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_, 1);
  layout->addWidget(buttons);
  resize(560, 480);
}

HelpWindow* HelpWindow::ShowTopic(QWidget* owner, int context) {
  QPointer<HelpWindow>& window = Instance();
  if (!window) window = new HelpWindow(owner);
  // A modal dialog blocks every window outside it; the help window joins it
  // while it runs, so that its topic can be read and scrolled.
  if (QWidget* modal = QApplication::activeModalWidget();
      modal != nullptr && !IsOwnedBy(window, modal)) {
    // Passing the flags keeps it a separate window; setParent without them would embed it in the
    // dialog. Reparenting also hides it, so the show() below is needed. From here on the dialog
    // owns it and deletes it along with itself.
    window->setParent(modal, window->windowFlags());
  }
  const HelpPages& pages = HelpPages::Instance();
  const QString page = pages.PageOf(context);
  window->ShowPage(page.isEmpty() ? HelpPages::ContentsPage() : page, true);
  // Must follow ShowPage, which sets the page's first number: for a page listing "107, 131205",
  // asking for 131205 would otherwise report 107.
  window->topic_ = context;
  window->show();
  window->raise();
  window->activateWindow();
  return window.data();
}

HelpWindow* HelpWindow::Current() {
  return Instance().data();
}

QString HelpWindow::Title() const {
  return HelpPages::Instance().TitleOf(page_);
}

QString HelpWindow::Text() const {
  return browser_->toPlainText();
}

void HelpWindow::ShowPage(const QString& page, bool remember) {
  // Reloading the same page adds no history entry, and Back passes false so that it does not
  // record the page it leaves.
  if (remember && !page_.isEmpty() && page_ != page) history_.append(page_);
  const HelpPages& pages = HelpPages::Instance();
  page_ = page;
  topic_ = pages.ContextOf(page);
  browser_->setHtml(pages.Html(page));
  setWindowTitle(QStringLiteral("Corvella Help - %1").arg(pages.TitleOf(page)));
  back_->setEnabled(!history_.isEmpty());
}

void HelpWindow::OnLink(const QUrl& link) {
  if (!link.fragment().isEmpty() && link.path().isEmpty()) {
    browser_->scrollToAnchor(link.fragment());
    return;
  }
  // Only the pages compiled in are followed; nothing is opened outside.
  const QString page = HelpPages::Instance().Resolve(link.path());
  if (!page.isEmpty()) ShowPage(page, true);
}

void HelpWindow::OnBack() {
  if (history_.isEmpty()) return;
  // Taken off before ShowPage runs, which enables Back by what is left in the history.
  const QString previous = history_.takeLast();
  ShowPage(previous, false);
}

}  // namespace platform::ui
