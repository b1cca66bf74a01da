#pragma once
// Right-clicking as the user does: the press goes through the widget's
// window, so the widget gets the context-menu event that the platform makes
// of it, and an entry of the menu that opens is clicked with the mouse.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

namespace test_qt {

// What became of the menu: the entries it offered and whether the one asked
// for was there, enabled, and clicked.
struct MenuChoice {
  std::vector<std::string> entries;
  std::vector<std::string> disabled;
  bool chosen = false;
};

// Right-clicks the widget at `at` (widget coordinates) and picks `entry` of
// the pop-up menu by its text (without '&'). A menu without that entry, or
// with it disabled, is closed with Esc. With no menu shown, nothing is picked.
inline MenuChoice RightClickAndChoose(QWidget* widget, QPoint at, const QString& entry) {
  auto result = std::make_shared<MenuChoice>();
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, result, entry] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    poll->stop();
    QAction* wanted = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const QString text = action->text().remove(QLatin1Char('&'));
      result->entries.push_back(text.toStdString());
      if (!action->isEnabled()) result->disabled.push_back(text.toStdString());
      if (text == entry) wanted = action;
    }
    if (wanted == nullptr || !wanted->isEnabled()) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    result->chosen = true;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
  });
  poll->start();
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, widget->mapTo(top, at));
  delete poll;
  return *result;
}

}  // namespace test_qt
