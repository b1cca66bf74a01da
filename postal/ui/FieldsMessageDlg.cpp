/*
 * Builds a fixed message box that shows which address roles have no field. The constructor does
 * all the work from the index array it is given, and OK is the only button. The boxes report
 * state; ticking one configures nothing, and the hint sends the user to the config sheet.
 */
#include "postal/ui/FieldsMessageDlg.h"
#include "platform/ui/HelpContext.h"
#include "resources/HelpContexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace postal::ui {

CFieldsMessageDlg::CFieldsMessageDlg(const std::array<std::int32_t, kRoleCount>& roleFields,
                                     QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Fields Configuration Message"));
  platform::ui::SetHelpContext(this, HelpContext::kFieldsMessage);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("These fields have not been initialized."), this));

  // The boxes in the dialog's order: two columns of names, then the address.
  struct Box {
    AddressRole role;
    const char* text;
  };
  const Box boxes[] = {
      {kRoleFirstName, "First Name"},  {kRoleLastName, "Last Name"},     {kRoleCompany, "Company"},
      {kRoleOccupation, "Occupation"}, {kRoleAddress, "Address"},        {kRoleCity, "City"},
      {kRoleState, "State"},           {kRolePostalCode, "Postal Code"}, {kRoleCountry, "Country"}};
  auto* grid = new QGridLayout;
  int i = 0;
  for (const Box& box : boxes) {
    auto* check = new QCheckBox(QString::fromLatin1(box.text), this);
    // A negative index means no field was found. Such a role gets a ticked, enabled box; a role
    // with a field is unticked and greyed.
    const bool missing = roleFields[box.role] < 0;
    check->setChecked(missing);
    check->setEnabled(missing);
    // Stored by role, not by position on screen, so RoleBox works whatever order the table above
    // has.
    m_boxes[box.role] = check;
    // Fills row by row across two columns: Last Name (i = 1) lands in row 0, column 1, and Country
    // (i = 8) in row 4, column 0.
    grid->addWidget(check, i / 2, i % 2);
    ++i;
  }
  layout->addLayout(grid);
  auto* hint = new QLabel(
      QStringLiteral("To initialize the fields go to the config sheet and set the appropriate "
                     "fields with these characteristics. Then retry."),
      this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace postal::ui
