#include "platform/ui/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowHandles.h"

namespace platform::ui {

namespace {
// How often the update pass runs while nothing else triggers it.
constexpr int kUpdateIntervalMs = 250;
// A new child frame's share of the client area, and the size below which
// the client area is taken as not laid out yet.
constexpr int kNewChildPercent = 75;
constexpr QSize kUnlaidArea(200, 150);
constexpr QSize kFallbackArea(800, 560);

std::vector<QMdiSubWindow*> ShownChildren(QMdiArea* area) {
  std::vector<QMdiSubWindow*> shown;
  for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder)) {
    auto* frame = qobject_cast<ChildFrame*>(window);
    if (frame != nullptr && frame->IsClosing()) continue;
    if (window->isHidden() || window->isMinimized()) continue;
    shown.push_back(window);
  }
  return shown;
}
}  // namespace

MainFrame::MainFrame(QWidget* parent)
    : QMainWindow(parent),
      mdiArea_(new QMdiArea(this)),
      router_(this),
      updateTimer_(new QTimer(this)) {
  setCentralWidget(mdiArea_);
  mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MainFrame::OnSubWindowActivated);
  router_.SetChain([this] {
    std::vector<const CommandMap*> chain;
    if (ChildFrame* child = ActiveChild()) {
      if (View* view = child->ActiveView()) chain.push_back(&view->Commands());
      if (Document* document = child->ActiveDocument()) chain.push_back(&document->Commands());
      chain.push_back(&child->Commands());
    }
    chain.push_back(&commands_);
    chain.insert(chain.end(), targets_.begin(), targets_.end());
    return chain;
  });
  connect(updateTimer_, &QTimer::timeout, this, [this] {
    router_.UpdateAll();
    // A document's title changes with Save As.
    UpdateTitle();
  });
  updateTimer_->start(kUpdateIntervalMs);
  auto whenChildren = [this](CommandState& state) {
    state.enabled = !mdiArea_->subWindowList().isEmpty();
  };
  commands_.On(
      kIdWindowCascade, [this] { CascadeChildren(); }, whenChildren);
  commands_.On(
      kIdWindowTileHorizontal, [this] { mdiArea_->tileSubWindows(); }, whenChildren);
  commands_.On(
      kIdWindowTileVertical, [this] { mdiArea_->tileSubWindows(); }, whenChildren);
  commands_.On(
      kIdWindowArrange, [this] { mdiArea_->tileSubWindows(); }, whenChildren);
  router_.AddCommand(kIdWindowCascade, QStringLiteral("&Cascade"));
  router_.AddCommand(kIdWindowTileHorizontal, QStringLiteral("&Tile"));
  router_.AddCommand(kIdWindowTileVertical, QStringLiteral("Tile &Vertically"));
  router_.AddCommand(kIdWindowArrange, QStringLiteral("&Arrange Icons"));
  SetMainWindow(this);
}

MainFrame::~MainFrame() {
  // The area reports activations while its windows are torn down.
  disconnect(mdiArea_, nullptr, this, nullptr);
  // The manager and its documents go while this frame is still whole.
  if (docManager_ != nullptr && docManager_->parent() == this) delete docManager_;
  if (MainWindow() == this) SetMainWindow(nullptr);
}

void MainFrame::AddCommandTarget(const CommandMap* map) {
  targets_.push_back(map);
}

ChildFrame* MainFrame::ActiveChild() const {
  if (activeChild_ && !activeChild_->IsClosing() && activeChild_->mdiArea() == mdiArea_)
    return activeChild_.data();
  // The last activated frame is gone: the most recent of the others.
  const QList<QMdiSubWindow*> history = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    auto* frame = qobject_cast<ChildFrame*>(*it);
    if (frame != nullptr && !frame->IsClosing() && frame->isVisibleTo(mdiArea_)) return frame;
  }
  return nullptr;
}

Document* MainFrame::ActiveDocument() const {
  ChildFrame* child = ActiveChild();
  return child != nullptr ? child->ActiveDocument() : nullptr;
}

View* MainFrame::ActiveView() const {
  ChildFrame* child = ActiveChild();
  return child != nullptr ? child->ActiveView() : nullptr;
}

QRect MainFrame::ClientArea() const {
  QSize size = mdiArea_->viewport()->size();
  // Before the main window is laid out the area has no real size yet.
  if (size.width() < kUnlaidArea.width() || size.height() < kUnlaidArea.height())
    size = kFallbackArea;
  return QRect(QPoint(0, 0), size);
}

int MainFrame::CascadeStep() const {
  return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) +
         style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
}

void MainFrame::AddChild(ChildFrame* frame) {
  const QRect area = ClientArea();
  const int step = std::max(1, CascadeStep());
  const QSize size(area.width() * kNewChildPercent / 100, area.height() * kNewChildPercent / 100);
  const int places = std::max(
      1,
      std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
  const int offset = static_cast<int>(ShownChildren(mdiArea_).size()) % places * step;
  mdiArea_->addSubWindow(frame);
  frame->setGeometry(QRect(QPoint(offset, offset), size));
}

void MainFrame::CascadeChildren() {
  const std::vector<QMdiSubWindow*> windows = ShownChildren(mdiArea_);
  if (windows.empty()) return;
  const QRect area = ClientArea();
  const int step = std::max(1, CascadeStep());
  const int n = static_cast<int>(windows.size());
  // The steps a window of at least two thirds of the area leaves room for.
  const int room =
      std::min(area.width() - area.width() * 2 / 3, area.height() - area.height() * 2 / 3);
  const int steps = std::min(n - 1, std::max(0, room / step));
  const QSize size(area.width() - steps * step, area.height() - steps * step);
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* window = windows[static_cast<size_t>(i)];
    if (window->isMaximized()) window->showNormal();
    const int offset = (i % (steps + 1)) * step;
    window->setGeometry(QRect(QPoint(offset, offset), size));
    window->raise();
  }
  if (active != nullptr) active->raise();
}

void MainFrame::ActivateChild(ChildFrame* frame) {
  frame->show();
  mdiArea_->setActiveSubWindow(frame);
  // Without window activation (another top-level window has the focus) the
  // area does not report the change; record it here.
  OnSubWindowActivated(frame);
}

void MainFrame::ChildClosing(ChildFrame* frame) {
  if (activeChild_ != frame) return;
  activeChild_.clear();
  if (View* view = frame->ActiveView()) view->OnActivateView(false);
  if (ChildFrame* next = ActiveChild()) {
    ActivateChild(next);
    return;
  }
  UpdateTitle();
  router_.UpdateAll();
  emit activeChildChanged(nullptr);
}

void MainFrame::AdoptToolWindow(QWidget* window) {
  window->setParent(this, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->hide();
}

void MainFrame::SetWindowMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowMenu(menu); });
  FillWindowMenu(menu);
}

void MainFrame::FillWindowMenu(QMenu* menu) {
  menu->clear();
  for (int id : {kIdWindowCascade, kIdWindowTileHorizontal, kIdWindowArrange})
    menu->addAction(router_.AddCommand(id));
  router_.UpdateAll();
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
  if (windows.isEmpty()) return;
  menu->addSeparator();
  ChildFrame* active = ActiveChild();
  int number = 0;
  for (QMdiSubWindow* window : windows) {
    auto* frame = qobject_cast<ChildFrame*>(window);
    if (frame == nullptr || frame->IsClosing()) continue;
    QAction* entry =
        menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(frame->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(frame == active);
    QPointer<ChildFrame> target = frame;
    connect(entry, &QAction::triggered, this, [this, target] {
      if (target && !target->IsClosing()) ActivateChild(target);
    });
  }
}

void MainFrame::SetBaseTitle(const QString& title) {
  baseTitle_ = title;
  UpdateTitle();
}

void MainFrame::UpdateTitle() {
  ChildFrame* child = ActiveChild();
  Document* document = child != nullptr ? child->ActiveDocument() : nullptr;
  if (document == nullptr) {
    if (windowTitle() != baseTitle_) setWindowTitle(baseTitle_);
    return;
  }
  if (child->isMaximized()) {
    // The area adds " - [child]" to the title of a window whose child is
    // maximised: it is given the base title only.
    const QString shown = baseTitle_ + QStringLiteral(" - [") + child->windowTitle() + ']';
    if (windowTitle() != shown) setWindowTitle(baseTitle_);
    return;
  }
  const QString title = baseTitle_ + QStringLiteral(" - ") + document->Title();
  if (windowTitle() != title) setWindowTitle(title);
}

void MainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
  auto* frame = qobject_cast<ChildFrame*>(window);
  if (frame == nullptr || frame->IsClosing()) {
    // Focus went to a tool window or the frame deactivated: keep the last
    // child unless it is going away, in which case the next one takes over
    // (or everyone hears that none is left).
    if (activeChild_ && activeChild_->IsClosing()) {
      ChildClosing(activeChild_.data());
      return;
    }
    UpdateTitle();
    return;
  }
  if (frame == activeChild_) return;
  ChildFrame* previous = activeChild_.data();
  activeChild_ = frame;
  if (previous != nullptr) {
    if (View* view = previous->ActiveView()) view->OnActivateView(false);
  }
  if (View* view = frame->ActiveView()) view->OnActivateView(true);
  UpdateTitle();
  router_.UpdateAll();
  emit activeChildChanged(frame);
}

bool MainFrame::QueryClose() {
  return docManager_ == nullptr || docManager_->SaveAllModified();
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (!QueryClose()) {
    event->ignore();
    return;
  }
  if (docManager_ != nullptr) docManager_->CloseAllDocuments();
  OnClosing();
  QMainWindow::closeEvent(event);
}

}  // namespace platform::ui
