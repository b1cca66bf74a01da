/*
 * Shows three exclusive radio buttons whose position, group id and alignment value are the same
 * number, so a click is passed on as the alignment itself.
 */
#include "reports/ui/AlignmentButtons.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports::ui {

CAlignmentButtons::CAlignmentButtons(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(this);
  const char* texts[3] = {"Left text align", "Center text align", "Right text align"};
  for (int i = 0; i < 3; ++i) {
    m_buttons[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
    group->addButton(m_buttons[i], i);
    layout->addWidget(m_buttons[i]);
  }
  // idClicked answers clicks, not setChecked(), so SetAlignment() can fill in a dialog without
  // emitting Clicked.
  connect(group, &QButtonGroup::idClicked, this, &CAlignmentButtons::Clicked);
}

void CAlignmentButtons::SetAlignment(int alignment) {
  // An out-of-range value leaves the present choice as it is.
  if (alignment >= 0 && alignment < 3) m_buttons[alignment]->setChecked(true);
}

int CAlignmentButtons::Alignment() const {
  if (m_buttons[1]->isChecked()) return 1;
  if (m_buttons[2]->isChecked()) return 2;
  return 0;
}

QRadioButton* CAlignmentButtons::Button(int alignment) const {
  return alignment >= 0 && alignment < 3 ? m_buttons[alignment] : nullptr;
}

}  // namespace reports::ui
