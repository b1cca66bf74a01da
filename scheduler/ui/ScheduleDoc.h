#pragma once
// The document of a schedule (".ZQS"): it owns the schedule's event store
// and file and connects File New, Open, Save and Close to it.

#include <memory>

#include "platform/ui/Document.h"
#include "scheduler/ScheduleFile.h"

class CScheduleView;

class CScheduleDoc : public platform::ui::Document {
  Q_OBJECT
 public:
  CScheduleDoc();
  ~CScheduleDoc() override;

  // None before the new or open path and after the close.
  scheduler::CScheduleFile* ScheduleFile() const { return file_.get(); }
  // Shared with a scan that is running, so that the store outlives it.
  std::shared_ptr<scheduler::CScheduleFile> SharedFile() const { return file_; }
  CScheduleView* GetScheduleView() const;

  bool OnNewDocument() override;
  // A missing file opens as an empty schedule under its name; one that
  // exists but cannot be read, or holds no schedule, is reported and not
  // opened (so no later save can overwrite it).
  bool OnOpenDocument(const QString& path) override;
  // Keeps the view's and frame's rectangles in the header and writes the
  // file; false, with the document still modified, when that failed.
  bool OnSaveDocument(const QString& path) override;
  void OnCloseDocument() override;

 private:
  std::shared_ptr<scheduler::CScheduleFile> file_;
};

// The document of the main frame's active child when it is a schedule.
CScheduleDoc* GetActiveScheduleDoc();
