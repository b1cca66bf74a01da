#pragma once
// Typing in Qt tests. QTest::keyClicks carries ASCII letters only; letters
// beyond it arrive as key events carrying their text, the way a keyboard
// layout or an input method sends them.

#include <QString>
#include <QTest>
#include <QWidget>

namespace test_qt {

inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80) {
      QTest::keyClicks(widget, QString(ch));
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
}

}  // namespace test_qt
