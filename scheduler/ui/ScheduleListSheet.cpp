/*
 * Selects which events of the active schedule the list page shows. FillList() stores a filter and
 * RefreshList() applies it by walking the store's linked records, so a later refresh repeats the
 * same choice.
 */
#include "scheduler/ui/ScheduleListSheet.h"

#include "scheduler/ScheduleFile.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleListPage.h"

CScheduleListSheet::CScheduleListSheet(QWidget* parent) : QTabWidget(parent) {
  page_ = new CScheduleListPage;
  addTab(page_, QStringLiteral("Events"));
  setFocusProxy(page_);
}

void CScheduleListSheet::FillList(int day, int month, int year) {
  day_ = day;
  month_ = month;
  year_ = year;
  RefreshList();
}

void CScheduleListSheet::RefreshList() {
  CScheduleDoc* doc = GetActiveScheduleDoc();
  // With no active schedule the old rows stay.
  if (doc == nullptr) return;
  const scheduler::CScheduleFile& file = *doc->ScheduleFile();
  std::vector<std::uint32_t> ids;
  // The walk ends at the first id that is no valid record, which also covers an empty store.
  for (scheduler::EventId id = file.GetHead(); file.IsValidRecord(id); id = file.GetNext(id)) {
    // With day_ at -1, month_ and year_ are ignored.
    if (day_ == -1 || (file.Word(id, scheduler::kWordDay) == day_ &&
                       file.Word(id, scheduler::kWordMonth) == month_ &&
                       file.Word(id, scheduler::kWordYear) == year_))
      ids.push_back(id);
  }
  page_->SetRows(doc, std::move(ids));
}

std::uint32_t CScheduleListSheet::GetSelectedEvent() const {
  CScheduleDoc* shown = page_->Schedule();
  if (shown == nullptr || shown != GetActiveScheduleDoc()) return 0;
  return page_->SelectedEvent();
}
