/*
 * Edits the designer's report options, the first label to print and the page setup. The
 * constructor copies the present values into the controls, and accept() writes them back to the
 * designer's layout. The page setup path differs: OnSetup() changes the shared printer and the
 * layout's orientation as soon as its own dialog is accepted, without waiting for OK here.
 */
#include "reports/ui/FieldOptionsDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/ui/WindowHandles.h"
#include "reports/ui/PreviewDlg.h"

namespace reports::ui {

CFieldOptionsDlg::CFieldOptionsDlg(CPreviewDlg& designer)
    : QDialog(&designer), m_designer(designer) {
  setWindowTitle(QStringLiteral("Field options"));
  auto* layout = new QVBoxLayout(this);
  m_loadRecord = new QCheckBox(QStringLiteral("Load selected record"), this);
  m_overlap = new QCheckBox(QStringLiteral("Allow overlaping Fields"), this);
  m_snap = new QCheckBox(QStringLiteral("Snap to line and column alignment"), this);
  m_headers = new QCheckBox(QStringLiteral("Print standard headers"), this);
  for (QCheckBox* box : {m_loadRecord, m_overlap, m_snap, m_headers}) layout->addWidget(box);
  auto* labelRow = new QHBoxLayout;
  labelRow->addWidget(new QLabel(QStringLiteral("Start printing on label in position"), this));
  m_firstLabel = new QSpinBox(this);
  // The spin box holds its value within 1 to 100, so a designer value of 0 shows as 1.
  m_firstLabel->setRange(1, 100);
  m_firstLabel->setAlignment(Qt::AlignRight);
  labelRow->addWidget(m_firstLabel);
  layout->addLayout(labelRow);

  auto* setupBox = new QGroupBox(this);
  auto* grid = new QGridLayout(setupBox);
  m_setup = new QPushButton(QStringLiteral("Setup"), setupBox);
  m_printerName = new QLineEdit(setupBox);
  m_printerName->setReadOnly(true);
  // The two radio buttons share setupBox as parent, which makes them exclusive without a button
  // group.
  m_portrait = new QRadioButton(QStringLiteral("Portrait"), setupBox);
  m_landscape = new QRadioButton(QStringLiteral("Landscape"), setupBox);
  grid->addWidget(m_setup, 0, 0);
  grid->addWidget(m_printerName, 0, 1);
  grid->addWidget(m_portrait, 1, 0);
  grid->addWidget(m_landscape, 1, 1);
  layout->addWidget(setupBox);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setDefault(true);
  layout->addWidget(m_ok, 0, Qt::AlignRight);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_setup, &QPushButton::clicked, this, &CFieldOptionsDlg::OnSetup);

  const ReportLayout& report = designer.Layout();
  m_firstLabel->setValue(designer.FirstLabel());
  (report.orientation != 0 ? m_portrait : m_landscape)->setChecked(true);
  m_overlap->setChecked(report.allowOverlap != 0);
  m_headers->setChecked(report.standardHeaders != 0);
  m_snap->setChecked(report.snap != 0);
  m_loadRecord->setChecked(report.loadSelectedRecord != 0);
  // Without a printer the name stays empty and the other options can still be edited.
  if (QPrinter* printer = designer.Printer()) m_printerName->setText(printer->printerName());
}

void CFieldOptionsDlg::OnSetup() {
  QPrinter* printer = m_designer.Printer();
  if (printer == nullptr) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), kErrorShowingPrintSetup, "",
                             platform::MessageIcon::Error);
    return;
  }
  ReportLayout& report = m_designer.Layout();
  // The page dialog starts from the orientation stored in the layout, not from a radio button
  // changed since this dialog opened.
  printer->setPageOrientation(report.orientation != 0 ? QPageLayout::Portrait
                                                      : QPageLayout::Landscape);
  QPageSetupDialog dialog(printer, this);
  // On cancel the layout and the radio buttons stay as they were, but the printer keeps the
  // orientation set above.
  if (CPreviewDlg::RunDialog(dialog) != QDialog::Accepted) return;
  m_printerName->setText(printer->printerName());
  // Read back from the printer, because the page dialog puts the user's choice there.
  const bool portrait = printer->pageLayout().orientation() == QPageLayout::Portrait;
  // The radio buttons must follow this value, since accept() takes the orientation from them and
  // would otherwise overwrite it with the old one.
  report.orientation = portrait ? 1 : 0;
  (portrait ? m_portrait : m_landscape)->setChecked(true);
}

// Flags are stored as 0 or 1, so another non-zero value read from a file becomes 1 here.
void CFieldOptionsDlg::accept() {
  ReportLayout& report = m_designer.Layout();
  report.orientation = m_portrait->isChecked() ? 1 : 0;
  report.allowOverlap = m_overlap->isChecked() ? 1 : 0;
  report.standardHeaders = m_headers->isChecked() ? 1 : 0;
  report.snap = m_snap->isChecked() ? 1 : 0;
  report.loadSelectedRecord = m_loadRecord->isChecked() ? 1 : 0;
  // The start position goes to the designer and is not part of the layout, so it is not saved in
  // the report file.
  m_designer.SetFirstLabel(m_firstLabel->value());
  QDialog::accept();
}

}  // namespace reports::ui
