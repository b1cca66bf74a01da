// The minute scan on a set clock: events of the minute, advance notices,
// repetitions compared without carry, and the order and count of actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/RecordingMessageBoxService.h"
#include "scheduler/ScheduleFile.h"

namespace {

using platform::MakeLocalDateTime;
using scheduler::CScheduleFile;
using scheduler::ScheduleEvent;

// Runs the minute scan against a clock the test sets and compares what it did as a list of
// strings, so one comparison covers the kind, order and number of actions. ScanAt puts one event
// into a new store, sets the clock and hands FireDueEvents a RecordingActions whose calls it
// returns. The clock outlasts a single test, so the fixture's destructor puts it back. The last
// test keeps one store and scans it again from inside its own message.
class RecordingActions : public scheduler::EventActions {
 public:
  void PlaySound(const std::string& path) override { calls.push_back("sound " + path); }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message " + text);
    // The text is recorded before the hook runs, so whatever a nested scan does comes after it in
    // calls. An empty function would throw when called, hence the test.
    if (duringMessage) duringMessage();
  }
  void StartCommand(const std::string& line) override { calls.push_back("command " + line); }

  std::vector<std::string> calls;
  std::function<void()> duringMessage;
};

// An event on 5 March 1998 with all three actions.
ScheduleEvent At(int hour, int minute) {
  ScheduleEvent event;
  event.day = 5;
  event.month = 3;
  event.year = 1998;
  event.hour = hour;
  event.minute = minute;
  event.messageFlag = 1;
  event.title = "T";
  event.description = "D";
  event.sound = "s.wav";
  event.command = "run";
  return event;
}

const std::vector<std::string> kAll = {"sound s.wav", "message T\n\nD", "command run"};
// A notice gives the same sound and message as the event but leaves the command to the event
// itself.
const std::vector<std::string> kNotice = {"sound s.wav", "message T\n\nD"};
const std::vector<std::string> kNone = {};

class DueEventsTest : public ::testing::Test {
 protected:
  ~DueEventsTest() override { platform::ResetClockForTesting(); }

  // A new store for each call means that no scan depends on an earlier one: 10:30:00 and 10:30:59
  // both find the event unfired.
  std::vector<std::string> ScanAt(const ScheduleEvent& event, const platform::LocalDateTime& now) {
    CScheduleFile file;
    file.AddEvent(event);
    platform::SetClockForTesting(now);
    RecordingActions actions;
    file.FireDueEvents(actions);
    return actions.calls;
  }

  // Declared before scoped, which is built from it: members are destroyed in reverse order, so the
  // service is still there when scoped goes.
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scoped{boxes};
};

TEST_F(DueEventsTest, EventsFireInTheirMinuteOnly) {
  const ScheduleEvent event = At(10, 30);
  EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 5, 10, 30, 0)), kAll);
  EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 5, 10, 30, 59)), kAll);
  // Nothing is caught up afterwards, nor fired on another day.
  EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 5, 10, 31, 0)), kNone);
  EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 6, 10, 30, 0)), kNone);

  ScheduleEvent quiet = At(10, 30);
  quiet.messageFlag = 0;
  quiet.sound.clear();
  EXPECT_EQ(ScanAt(quiet, MakeLocalDateTime(1998, 3, 5, 10, 30)),
            (std::vector<std::string>{"command run"}));
  // 12 PM of older files (stored as 24) is noon.
  EXPECT_EQ(ScanAt(At(24, 0), MakeLocalDateTime(1998, 3, 5, 12, 0)), kAll);
  EXPECT_EQ(ScanAt(At(0, 0), MakeLocalDateTime(1998, 3, 5, 0, 0)), kAll);
}

TEST_F(DueEventsTest, NoticesComeBeforeTheEventOnItsDay) {
  struct Case {
    int hour, minute, amount, unit;
    int clockHour, clockMinute;
    std::vector<std::string> calls;
  };
  // The notice time is the event's minute of the day less the amount: 10:05 less 90 is 605 - 90 =
  // 515, or 8:35. For 0:05 less 10 the result is -5, which no clock minute equals. Unit 7 is
  // neither minutes nor hours and gives no notice.
  const Case cases[] = {
      {10, 30, 15, scheduler::kNoticeMinutes, 10, 15, kNotice},
      {10, 30, 15, scheduler::kNoticeMinutes, 10, 16, kNone},
      {10, 5, 10, scheduler::kNoticeMinutes, 9, 55, kNotice},
      {1, 5, 10, scheduler::kNoticeMinutes, 0, 55, kNotice},
      {10, 5, 90, scheduler::kNoticeMinutes, 8, 35, kNotice},
      {10, 30, 2, scheduler::kNoticeHours, 8, 30, kNotice},
      // Before midnight would be the day before: never.
      {0, 5, 10, scheduler::kNoticeMinutes, 23, 55, kNone},
      {10, 30, 15, 7, 10, 15, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " less " << c.amount);
    ScheduleEvent event = At(c.hour, c.minute);
    event.noticeFlag = 1;
    event.noticeAmount = c.amount;
    event.noticeUnit = c.unit;
    EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 5, c.clockHour, c.clockMinute)), c.calls);
  }
  // The event itself still fires, with its command.
  ScheduleEvent event = At(10, 30);
  event.noticeFlag = 1;
  event.noticeAmount = 15;
  // At its own minute the event gives its three actions once; the notice, due earlier, adds
  // nothing.
  EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 5, 10, 30)), kAll);
}

TEST_F(DueEventsTest, RepetitionsCompareTheirSumsWithoutCarry) {
  // The interval is added to one field of the event and the sum compared with the clock's: 8 + 2 =
  // 10 fires at 10:00 on its day and on later ones, but not at 12:00. Smaller fields must match
  // and larger ones are free once the date is reached, so 10 past comes at any hour. A sum beyond
  // the field's range matches nothing: minute 75 is not 9:15, and day 5 + 28 = 33 is not 2 April.
  struct Case {
    const char* name;
    int unit, interval;
    platform::LocalDateTime clock;
    bool fires;
  };
  // The event: 5 March 1998, 8:00 unless the case says otherwise below.
  const Case cases[] = {
      {"2 hours on its day", scheduler::kRepeatHour, 2, MakeLocalDateTime(1998, 3, 5, 10, 0), true},
      {"2 hours a day later", scheduler::kRepeatHour, 2, MakeLocalDateTime(1998, 3, 9, 10, 0),
       true},
      {"own time a day later", scheduler::kRepeatHour, 2, MakeLocalDateTime(1998, 3, 9, 8, 0),
       false},
      {"4 hours is not 2", scheduler::kRepeatHour, 2, MakeLocalDateTime(1998, 3, 5, 12, 0), false},
      {"before its date", scheduler::kRepeatHour, 2, MakeLocalDateTime(1998, 3, 4, 10, 0), false},
      {"minutes at any hour", scheduler::kRepeatMinute, 10, MakeLocalDateTime(1998, 4, 1, 17, 10),
       true},
      {"minutes not twice", scheduler::kRepeatMinute, 10, MakeLocalDateTime(1998, 4, 1, 17, 20),
       false},
      {"minute sum past 59", scheduler::kRepeatMinute, 75, MakeLocalDateTime(1998, 3, 5, 9, 15),
       false},
      {"days", scheduler::kRepeatDay, 3, MakeLocalDateTime(1998, 7, 8, 8, 0), true},
      {"days at another time", scheduler::kRepeatDay, 3, MakeLocalDateTime(1998, 7, 8, 8, 1),
       false},
      {"weeks", scheduler::kRepeatWeek, 2, MakeLocalDateTime(1998, 3, 19, 8, 0), true},
      {"week sum past the month", scheduler::kRepeatWeek, 4, MakeLocalDateTime(1998, 4, 2, 8, 0),
       false},
      {"months", scheduler::kRepeatMonth, 2, MakeLocalDateTime(1999, 5, 5, 8, 0), true},
      {"months on another day", scheduler::kRepeatMonth, 2, MakeLocalDateTime(1998, 5, 6, 8, 0),
       false},
      {"years", scheduler::kRepeatYear, 3, MakeLocalDateTime(2001, 3, 5, 8, 0), true},
      {"years too soon", scheduler::kRepeatYear, 3, MakeLocalDateTime(2000, 3, 5, 8, 0), false},
      {"unknown unit", 9, 1, MakeLocalDateTime(1998, 3, 5, 9, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleEvent event = At(8, 0);
    event.repeatUnit = c.unit;
    event.repeatInterval = c.interval;
    EXPECT_EQ(ScanAt(event, c.clock), c.fires ? kAll : kNone);
  }
  // 10:30 every 45 minutes never repeats.
  ScheduleEvent event = At(10, 30);
  event.repeatUnit = scheduler::kRepeatMinute;
  event.repeatInterval = 45;
  // The sum 30 + 45 = 75 is no minute of the hour, and it is not carried to 15 past, so the loop
  // finds no match in the whole hour.
  for (int minute = 0; minute < 60; ++minute)
    EXPECT_EQ(ScanAt(event, MakeLocalDateTime(1998, 3, 6, 11, minute)), kNone) << minute;
}

TEST_F(DueEventsTest, AScanFiresEachDueEventOnceNewestFirst) {
  CScheduleFile file;
  ScheduleEvent older = At(10, 30);
  older.title = "older";
  older.sound.clear();
  older.command.clear();
  file.AddEvent(older);
  ScheduleEvent newer = older;
  newer.title = "newer";
  boxes.QueueAnswer(platform::IDNO);  // keep both at the same minute
  file.AddEvent(newer);
  ScheduleEvent future = At(10, 30);
  // Another year is another minute, so this one is added without a question and must stay silent
  // in the 1998 scan.
  future.year = 1999;
  file.AddEvent(future);

  platform::SetClockForTesting(MakeLocalDateTime(1998, 3, 5, 10, 30));
  RecordingActions actions;
  // The next minute's scan runs while the first message is still open; the
  // first scan goes on when it closes.
  bool nested = false;
  actions.duringMessage = [&] {
    // Both messages call this hook; the flag lets the first one start a scan and the second pass.
    if (nested) return;
    nested = true;
    platform::SetClockForTesting(MakeLocalDateTime(1998, 3, 5, 10, 31));
    file.FireDueEvents(actions);
    platform::SetClockForTesting(MakeLocalDateTime(1998, 3, 5, 10, 30));
  };
  file.FireDueEvents(actions);
  // Each message stands once: the nested scan at 10:31 found nothing due and did not disturb the
  // outer walk over the store.
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"message newer\n\nD", "message older\n\nD"}));
}

}  // namespace
