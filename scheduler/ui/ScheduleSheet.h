#pragma once
// The event editor: the Description, Time and Action pages with the Add,
// Delete, Update and Help buttons at the right. It edits the active
// schedule, remembering which schedule its loaded event belongs to so that
// Update and Delete never reach into another one.

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "scheduler/ScheduleEvent.h"

class CScheduleActionPage;
class CScheduleDescriptionPage;
class CScheduleDoc;
class CScheduleTimePage;
class QPushButton;
class QTabWidget;

class CScheduleSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIdAdd = 103;
  static constexpr int kIdUpdate = 104;
  static constexpr int kIdDelete = 105;
  static constexpr int kIdHelp = 57670;

  explicit CScheduleSheet(QWidget* parent = nullptr);

  // day 1-31 fills the day field; an id the active schedule does not hold
  // opens the editor for a new event.
  void LoadEvent(int day, std::uint32_t id);
  // The pages' entries over an event (empty title and description keep the
  // event's own).
  void GatherEvent(scheduler::ScheduleEvent& event) const;

  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnHelp();
  void OnTest();

  std::uint32_t LoadedEvent() const { return loaded_; }
  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* Button(int id) const;
  CScheduleDescriptionPage* DescriptionPage() const { return description_; }
  CScheduleTimePage* TimePage() const { return time_; }
  CScheduleActionPage* ActionPage() const { return action_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The active schedule when it is the one the loaded event came from.
  CScheduleDoc* LoadedSchedule() const;
  // Whether the Action page's typed names can be stored; if not the user
  // was told and the page shows the field.
  bool ActionNamesStorable();
  // Hides the editor and refreshes the list.
  void Finish();

  QTabWidget* tabs_;
  CScheduleDescriptionPage* description_;
  CScheduleTimePage* time_;
  CScheduleActionPage* action_;
  QPushButton* add_;
  QPushButton* delete_;
  QPushButton* update_;
  QPushButton* help_;
  std::uint32_t loaded_ = 0;
  QPointer<CScheduleDoc> loadedFrom_;
};
