#pragma once
// The three alignment radio buttons the item dialogs share.

#include <QWidget>

class QRadioButton;

namespace reports::ui {

class CAlignmentButtons : public QWidget {
  Q_OBJECT
 public:
  explicit CAlignmentButtons(QWidget* parent);

  // 0 left, 1 centre, 2 right; other values check none.
  void SetAlignment(int alignment);
  // 1 when centre is checked, 2 when right is, else 0.
  int Alignment() const;
  QRadioButton* Button(int alignment) const;

 signals:
  void Clicked(int alignment);

 private:
  QRadioButton* m_buttons[3];
};

}  // namespace reports::ui
