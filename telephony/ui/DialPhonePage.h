#pragma once
// The Voice tab of the dial sheet: the record's telephone numbers (item data:
// the field number), the local time at the selected number, the status line
// of voice calls and the call-log option.

#include <string_view>

#include "books/StoredRecord.h"
#include "telephony/ui/DialPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace books {
class BookFields;
}

namespace telephony::ui {

class CDialPhonePage : public CDialPage {
  Q_OBJECT
 public:
  static constexpr int kNumberList = 122;
  static constexpr int kStatusLine = 1053;
  static constexpr int kLogCalls = 1165;
  static constexpr int kLocalTime = 120;

  explicit CDialPhonePage(CDialSheet& sheet);

  // Lists the record's numbers of the voice formats and selects the first.
  void FillNumbers(const books::BookFields& fields, const books::RecordBuffer& record);
  // The field number of the selected entry, -1 when none.
  int SelectedField() const;
  // The local time at the selected number, in static 120 (empty without a
  // selection).
  void ShowLocalTime();
  // The hours the own location is ahead of the number's.
  int ZoneDifference(std::string_view number) const;

  void SetStatusText(const QString& text);
  QString StatusText() const;

  QTreeWidget* NumberList() const { return m_numbers; }
  QLineEdit* StatusLine() const { return m_status; }
  QCheckBox* LogCallsBox() const { return m_logCalls; }
  QLabel* LocalTimeLabel() const { return m_time; }

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return true; }
  // The log option and the local time (own country and area) of the new
  // location.
  void LocationOpened() override;

 private:
  QTreeWidget* m_numbers;
  QLineEdit* m_status;
  QCheckBox* m_logCalls;
  QLabel* m_time;
};

}  // namespace telephony::ui
