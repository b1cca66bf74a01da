#pragma once
// The layout's options, the first label position and the printer set-up
// with the page orientation. An orientation chosen in Setup stays even when
// the dialog is cancelled.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace reports::ui {

class CPreviewDlg;

inline constexpr const char* kErrorShowingPrintSetup = "Error showing print setup dialog";

class CFieldOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFieldOptionsDlg(CPreviewDlg& designer);

  QCheckBox* LoadRecordCheck() const { return m_loadRecord; }
  QCheckBox* OverlapCheck() const { return m_overlap; }
  QCheckBox* SnapCheck() const { return m_snap; }
  QCheckBox* HeadersCheck() const { return m_headers; }
  QSpinBox* FirstLabel() const { return m_firstLabel; }
  QPushButton* SetupButton() const { return m_setup; }
  QLineEdit* PrinterName() const { return m_printerName; }
  QRadioButton* PortraitButton() const { return m_portrait; }
  QRadioButton* LandscapeButton() const { return m_landscape; }
  QPushButton* OkButton() const { return m_ok; }

  void accept() override;
  void OnSetup();

 private:
  CPreviewDlg& m_designer;
  QCheckBox* m_loadRecord;
  QCheckBox* m_overlap;
  QCheckBox* m_snap;
  QCheckBox* m_headers;
  QSpinBox* m_firstLabel;
  QPushButton* m_setup;
  QLineEdit* m_printerName;
  QRadioButton* m_portrait;
  QRadioButton* m_landscape;
  QPushButton* m_ok;
};

}  // namespace reports::ui
