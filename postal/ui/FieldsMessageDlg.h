#pragma once
// Tells the user which address roles the book has no field for.

#include <QDialog>
#include <array>
#include <cstdint>

#include "postal/PostalQuery.h"

class QCheckBox;

namespace postal::ui {

class CFieldsMessageDlg : public QDialog {
  Q_OBJECT
 public:
  // roleFields in the query's role order; -1 marks a role without a field.
  CFieldsMessageDlg(const std::array<std::int32_t, kRoleCount>& roleFields, QWidget* parent);

  QCheckBox* RoleBox(AddressRole role) const { return m_boxes[role]; }

 private:
  std::array<QCheckBox*, kRoleCount> m_boxes{};
};

}  // namespace postal::ui
