/*
 * Puts an event's date, clock time, advance notice and repetition into widgets and takes them back
 * out again. Show fills the page from a stored event and Gather writes the entries into an event
 * the caller supplies. Handlers wired in the constructor keep dependent fields in step: a change
 * of month or year runs FitDayToMonth, which limits the day field, while any other change of the
 * day is remembered in wantedDay_. The flag fittingDay_ tells those two kinds of day change apart.
 */
#include "scheduler/ui/ScheduleTimePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "scheduler/MonthCalendar.h"

namespace {

// Minutes read "05", as on a clock.
class MinuteSpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Only the shown text is padded; value() still gives the plain number, 5 for "05".
  QString textFromValue(int value) const override {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
  }
};

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  // The range must come before the value: a new QSpinBox holds 0 to 99, so 1996 would be cut to
  // 99.
  spin->setRange(low, high);
  spin->setValue(value);
  spin->setGroupSeparatorShown(false);
  return spin;
}

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items,
                 int index) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const char* item : items) combo->addItem(QString::fromLatin1(item));
  combo->setCurrentIndex(index);
  return combo;
}

}  // namespace

CScheduleTimePage::CScheduleTimePage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* dateBox = new QGroupBox(QStringLiteral("Date and Time"), this);
  auto* grid = new QGridLayout(dateBox);
  // The order of the items is part of the stored data, since Gather writes the index plus one as
  // the month. The initial index 1 therefore stands for month 2.
  month_ = Combo(dateBox, "month",
                 {"Janurary", "Feburary", "March", "April", "May", "June", "July", "August",
                  "September", "October", "November", "December"},
                 1);
  day_ = Spin(dateBox, "day", 1, 31, 1);
  year_ = Spin(dateBox, "year", 1995, 3000, 1996);
  hour_ = Spin(dateBox, "hour", 0, 12, 8);
  minute_ = new MinuteSpin(dateBox);
  minute_->setObjectName(QStringLiteral("minute"));
  minute_->setRange(0, 59);
  ampm_ = Combo(dateBox, "ampm", {"AM", "PM"}, 0);
  grid->addWidget(month_, 0, 0);
  grid->addWidget(day_, 0, 1);
  grid->addWidget(year_, 0, 2);
  auto* time = new QHBoxLayout;
  time->addWidget(hour_);
  time->addWidget(new QLabel(QStringLiteral(":"), dateBox));
  time->addWidget(minute_);
  time->addWidget(ampm_);
  time->addStretch();
  grid->addLayout(time, 1, 0, 1, 3);
  layout->addWidget(dateBox);

  auto* notice = new QHBoxLayout;
  notify_ = new QCheckBox(QStringLiteral("Notify"), this);
  notify_->setObjectName(QStringLiteral("notify"));
  noticeAmount_ = Spin(this, "noticeAmount", 0, 100, 1);
  noticeUnit_ = Combo(this, "noticeUnit", {"Minute(s)", "Hour(s)"}, 0);
  notice->addWidget(notify_);
  notice->addWidget(noticeAmount_);
  notice->addWidget(noticeUnit_);
  notice->addWidget(new QLabel(QStringLiteral("befor event ."), this));
  notice->addStretch();
  layout->addLayout(notice);

  auto* repeat = new QHBoxLayout;
  repeat_ = new QCheckBox(QStringLiteral("Event reoccures once every"), this);
  repeat_->setObjectName(QStringLiteral("repeat"));
  interval_ = Spin(this, "interval", 0, 100, 0);
  repeatUnit_ = Combo(this, "repeatUnit", {"Minute", "Hour", "Day", "Week", "Month", "Year"}, 0);
  repeat->addWidget(repeat_);
  repeat->addWidget(interval_);
  repeat->addWidget(repeatUnit_);
  repeat->addStretch();
  layout->addLayout(repeat);
  layout->addStretch();

  // The check box and the interval go together: an interval checks the box,
  // a cleared box stores no repetition.
  connect(interval_, &QSpinBox::valueChanged, this, [this](int value) {
    // Zero leaves the box as it is, so it can stay checked beside an interval of 0; Gather stores
    // that as no repetition.
    if (value != 0) repeat_->setChecked(true);
  });
  connect(repeat_, &QCheckBox::toggled, this, [this](bool on) {
    // Setting 1 runs the interval's handler, which checks a box that is already checked. That
    // emits no signal, so the two handlers do not chase each other.
    if (on && interval_->value() == 0) interval_->setValue(1);
  });
  connect(day_, &QSpinBox::valueChanged, this, [this](int value) {
    dayGiven_ = true;
    if (!fittingDay_) wantedDay_ = value;
  });
  connect(month_, &QComboBox::currentIndexChanged, this, &CScheduleTimePage::FitDayToMonth);
  connect(year_, &QSpinBox::valueChanged, this, &CScheduleTimePage::FitDayToMonth);
  // The first month and year were set before the handlers were connected, so the day range is
  // fitted once by hand: February 1996 allows 1 to 29.
  FitDayToMonth();
  setFocusProxy(month_);
}

// Only days of the month chosen can be entered: the day's range follows the
// month and the year. A day past the month's end shows as its last day, and
// the day asked for comes back when a longer month is chosen.
void CScheduleTimePage::FitDayToMonth() {
  // Both calls below can emit valueChanged, and the flag keeps that handler from overwriting
  // wantedDay_. With 31 wanted, April shows 30, and May shows 31 again because 31 was kept.
  fittingDay_ = true;
  day_->setMaximum(scheduler::DaysInMonth(month_->currentIndex() + 1, year_->value()));
  day_->setValue(std::min(wantedDay_, day_->maximum()));
  fittingDay_ = false;
}

void CScheduleTimePage::Gather(scheduler::ScheduleEvent& event) const {
  event.month = month_->currentIndex() + 1;
  event.day = day_->value();
  event.year = year_->value();
  event.hour = scheduler::StoredHourFrom(hour_->value(), ampm_->currentIndex() != 0);
  event.minute = minute_->value();
  event.noticeFlag = notify_->isChecked() ? 1 : 0;
  // With the box cleared, the event keeps the notice amount and unit it came with.
  if (event.noticeFlag != 0) {
    event.noticeAmount = noticeAmount_->value();
    event.noticeUnit = noticeUnit_->currentIndex();
  }
  // A repetition needs both the checked box and a nonzero interval; otherwise interval and unit
  // are both stored as 0.
  const bool repeats = repeat_->isChecked() && interval_->value() != 0;
  event.repeatInterval = repeats ? interval_->value() : 0;
  event.repeatUnit = repeats ? repeatUnit_->currentIndex() : 0;
}

void CScheduleTimePage::Show(const scheduler::ScheduleEvent& event) {
  const scheduler::TwelveHour hour = scheduler::TwelveHourOf(event.hour);
  ampm_->setCurrentIndex(hour.pm ? 1 : 0);
  hour_->setValue(hour.hour);
  minute_->setValue(event.minute);
  month_->setCurrentIndex(std::clamp(event.month, 1, 12) - 1);
  year_->setValue(event.year);
  // Comes after month and year, because the day is fitted to the month then shown.
  SetDay(event.day);
  notify_->setChecked(event.noticeFlag != 0);
  noticeAmount_->setValue(event.noticeAmount);
  noticeUnit_->setCurrentIndex(std::clamp(event.noticeUnit, 0, 1));
  interval_->setValue(event.repeatInterval);
  // The interval's handler only ever checks the box, so an event without repetition has to clear
  // it here.
  repeat_->setChecked(event.repeatInterval != 0);
  repeatUnit_->setCurrentIndex(std::clamp(event.repeatUnit, 0, 5));
}

void CScheduleTimePage::SetMonthAndYear(int month, int year) {
  month_->setCurrentIndex(std::clamp(month, 1, 12) - 1);
  year_->setValue(year);
}

void CScheduleTimePage::SetDay(int day) {
  // Set before fitting, which reads it. A day equal to the one shown emits no signal, hence the
  // explicit dayGiven_ below.
  wantedDay_ = day;
  FitDayToMonth();
  dayGiven_ = true;
}
