#pragma once
// The help stand-in: one small window that shows the topic of a context
// number. It is not modal; showing another topic reuses it.

#include <QDialog>

class QLabel;

namespace platform::ui {

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  static HelpWindow* ShowTopic(QWidget* owner, int context);
  // The window while it exists (nullptr before the first topic).
  static HelpWindow* Current();

  int Topic() const { return topic_; }
  QString Text() const;

 private:
  explicit HelpWindow(QWidget* owner);

  QLabel* label_;
  int topic_ = 0;
};

}  // namespace platform::ui
