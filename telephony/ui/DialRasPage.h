#pragma once
// The RAS tab of the dial sheet: a remote-access connection to the number of
// one of the record's remote-access fields, with the user name and password
// written after it. The dial runs on a worker; the sheet's Dial (then "Hang
// Up") and the page's own "Hang Up RAS connection" end it, also while it is
// still dialing. The password shows masked and goes nowhere but the dial.

#include <memory>
#include <string>

#include "platform/RemoteAccess.h"
#include "telephony/RasDialThread.h"
#include "telephony/RasField.h"
#include "telephony/ui/DialPage.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace telephony::ui {

class CDialRasPage : public CDialPage, public RasDialSink {
  Q_OBJECT
 public:
  explicit CDialRasPage(CDialSheet& sheet);
  // Cancels a dial still running; an open connection stays open.
  ~CDialRasPage() override;

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return true; }

  // The sheet's Dial on this tab.
  void OnDial();
  void OnHangUpButton();
  // A dial runs, or a connection is open.
  bool Dialing() const;
  bool Connected() const { return m_connection != 0; }

  QListWidget* FieldList() const { return m_fields; }
  QLineEdit* UserEdit() const { return m_user; }
  QLineEdit* PasswordEdit() const { return m_password; }
  QLineEdit* StatusLine() const { return m_status; }
  QPushButton* HangUpButton() const { return m_hangUp; }
  const std::string& Number() const { return m_parts.number; }

  // --- RasDialSink.
  void RasStatus(const std::string& text) override;
  void RasDialEnded(std::uint32_t result, platform::HRasConn conn) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillFields();
  void OnFieldChosen();
  void EndDial();
  void SetIdle();

  platform::HRasConn m_connection = 0;
  std::unique_ptr<RasDialThread> m_worker;
  std::unique_ptr<RasDialThread> m_cancelled;  // a dial hung up, still ending
  RasFieldParts m_parts;
  QPushButton* m_hangUp;  // 1254
  QLineEdit* m_status;    // 1053
  QListWidget* m_fields;  // 1173
  QLineEdit* m_password;  // 1253
  QLineEdit* m_user;      // 1252
  bool m_initialized = false;
  bool m_waitCursor = false;
};

}  // namespace telephony::ui
