#pragma once
// The application's MDI frame: toolbar, status bar, accelerators, the
// private commands that workers and windows send, the four floating tool
// windows (made once, then only shown and hidden) and the window position
// kept in the settings.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "books/StoredRecord.h"
#include "books/ui/BookFrameOperations.h"
#include "common/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Rect.h"
#include "platform/ui/MainFrame.h"
#include "scheduler/ui/ScheduleFrameOperations.h"

class CBookStatusBar;
class CCorvellaApp;
class ConfigToolWindow;
class EventsToolWindow;
class QTimer;
class QToolBar;
class RecordToolWindow;
class ScheduleEditToolWindow;

class CCorvellaFrame : public platform::ui::MainFrame,
                       public SettingsOwnerWindow,
                       public books::ui::BookFrameOperations,
                       public scheduler::ui::ScheduleFrameOperations {
  Q_OBJECT
 public:
  // Private commands.
  static constexpr int ID_RECORD_POPUP = 163;
  static constexpr int ID_STATUS_TEXT = 167;
  static constexpr int ID_RECORD_AT_POINT = 177;
  static constexpr books::RecordId kNewRecord = -1;
  static constexpr int kRecordWindowTimerMs = 1000;
  static constexpr int kToolbarButtonCount = 15;

  // Factories of the tool windows, set by their subsystems; the window each
  // returns becomes a tool window of the frame. Without one the window does
  // not exist and its commands stay disabled.
  using RecordWindowFactory = std::function<RecordToolWindow*(CCorvellaFrame&)>;
  using ConfigWindowFactory = std::function<ConfigToolWindow*(CCorvellaFrame&)>;
  using ScheduleEditWindowFactory = std::function<ScheduleEditToolWindow*(CCorvellaFrame&)>;
  using EventsWindowFactory = std::function<EventsToolWindow*(CCorvellaFrame&)>;

  explicit CCorvellaFrame(CCorvellaApp& app);
  ~CCorvellaFrame() override;

  // Toolbar, status bar, current directory, accelerators and timers; false
  // when a part cannot be made.
  bool OnCreate();

  CBookStatusBar* StatusBar() const { return statusBar_; }
  QToolBar* ToolBar() const { return toolBar_; }
  void SetToolbarButtons(int set) override;

  // Command 163: shows the record window at a record (kNewRecord for a new
  // one); without a view only the window is shown.
  void OnRecordPopup(books::RecordId recordId, platform::WindowHandle view);
  // Command 167: status pane 0 := string stringId formatted with number.
  void SetStatusText(unsigned stringId, std::uint32_t number) override;
  void SetStatusString(unsigned stringId) override;
  void ClearStatusText() override;
  // Pane 1 := the active book's record count.
  void UpdateRecordCount() override;

  // Tool windows.
  void SetRecordWindowFactory(RecordWindowFactory factory) { recordFactory_ = std::move(factory); }
  void SetConfigWindowFactory(ConfigWindowFactory factory) { configFactory_ = std::move(factory); }
  void SetScheduleEditWindowFactory(ScheduleEditWindowFactory factory) {
    scheduleFactory_ = std::move(factory);
  }
  void SetEventsWindowFactory(EventsWindowFactory factory) { eventsFactory_ = std::move(factory); }

  void ShowRecord(books::RecordId recordId) override;
  void ShowRecordData(platform::WindowHandle view, books::RecordId recordId);
  void ViewRecordAt(books::RecordId recordId, int x, int y) override;
  void FollowRecord(books::RecordId recordId) override;
  void CreateRecordWindow();
  void HideRecordWindow();
  bool ShowConfigPage(int page) override;
  void HideConfigWindow();
  void ShowSchedule(int day, std::uint32_t eventId) override;
  void HideSchedule() override;
  void ShowScheduledEvents(int day, int month, int year) override;
  void ShowEventsWindow() override;
  void HideEventsWindow() override;
  std::uint32_t GetSelectedEvent() const override;
  void HidePopups() override;
  // The application's help at a topic.
  void WinHelp(int context) override;

  // The application's start-up state, for the first book's placement.
  bool StartupFinished() const override;
  void SetStartupFinished() override;
  // The record window's Tag Record View state (the setting while there is
  // no record window).
  bool TagRecordView() const override;

  RecordToolWindow* RecordWindow() const;
  ConfigToolWindow* ConfigWindow() const;

  // Where the record window goes for a double-click at (x, y): 10 pixels
  // below and right of the point, or above or left of it where it would pass
  // the desktop's edge, never left of or above pixel 1.
  static platform::Rect RecordWindowPlacement(const platform::Rect& window, int x, int y,
                                              const platform::Rect& desktop);

  // The main window's placement from a book or the settings.
  void PlaceMainWindow(const platform::Rect& rect);
  void MaximiseMainWindow();

  platform::Rect ScreenRect() const override;

 protected:
  // The application's save prompts decide.
  bool QueryClose() override;
  // Stores "Last Window Position" and offers to save the postal codes.
  void OnClosing() override;
  // Dropped files open as documents.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void AddAccelerators();
  void AddFrameCommands();
  bool CreateConfigWindow();
  void OnFormatFields();
  void OnLink();
  void OnEditRecord();
  void OnImportExport();
  bool HasActiveBook() const;
  template <typename Slot>
  static bool Alive(const Slot& slot) {
    return slot.object != nullptr && !slot.window.isNull();
  }

  template <typename T>
  struct ToolSlot {
    T* object = nullptr;
    QPointer<QWidget> window;
  };
  // A tool window a command has just shown comes to the front with the
  // keyboard, the focus on the first field of its page.
  template <typename T>
  static void ActivateToolWindow(const ToolSlot<T>& slot) {
    slot.window->raise();
    slot.window->activateWindow();
    slot.object->FocusFirstField();
  }

  CCorvellaApp& app_;
  CBookStatusBar* statusBar_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  bool toolbarBuilt_ = false;
  QTimer* recordWindowTimer_ = nullptr;
  int recordWindowAttempts_ = 0;
  ToolSlot<RecordToolWindow> record_;
  ToolSlot<ConfigToolWindow> config_;
  ToolSlot<ScheduleEditToolWindow> schedule_;
  ToolSlot<EventsToolWindow> events_;
  RecordWindowFactory recordFactory_;
  ConfigWindowFactory configFactory_;
  ScheduleEditWindowFactory scheduleFactory_;
  EventsWindowFactory eventsFactory_;
};
