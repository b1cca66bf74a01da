#pragma once
// A page of the dial sheet: its tab caption, what the sheet's buttons say
// and do on its tab, and its Cancel handling (which offers a modified
// location for saving).

#include <QString>
#include <QWidget>

namespace telephony::ui {

class CDialSheet;

class CDialPage : public QWidget {
  Q_OBJECT
 public:
  CDialPage(CDialSheet& sheet, int templateId, QString caption, int helpTopic);

  int TemplateId() const { return m_templateId; }
  const QString& Caption() const { return m_caption; }
  int HelpTopic() const { return m_helpTopic; }
  // Button 1's text on this tab ("Dial" or "Send") and whether it is
  // enabled there.
  virtual QString DialButtonText() const { return QStringLiteral("Dial"); }
  virtual bool DialButtonEnabled() const { return false; }
  // The sheet is being cancelled.
  virtual void OnCancel();
  // Another location file was opened: a page that shows the location shows
  // the new one (a page not yet shown fills on its first show).
  virtual void LocationOpened() {}

 protected:
  CDialSheet& Sheet() const { return m_sheet; }

 private:
  CDialSheet& m_sheet;
  int m_templateId;
  QString m_caption;
  int m_helpTopic;
};

}  // namespace telephony::ui
