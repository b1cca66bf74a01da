/*
 * Forwards row questions to the index rows and reads to the store, taking the shared lock for each
 * read alone, not for the whole job.
 */
#include "reports/LabelRecords.h"

#include <shared_mutex>

namespace reports {

books::RecordId StoreLabelRecords::NextRecord(int* cursor, unsigned flags) const {
  return rows_.GetNextRecord(cursor, flags);
}

bool StoreLabelRecords::HasSelection() const {
  return rows_.SelectedCount() > 0;
}

bool StoreLabelRecords::ReadRecord(books::RecordId id, books::RecordBuffer* buffer) const {
  books::ClearRecordBuffer(buffer);
  std::shared_lock lock(store_.Mutex());
  return store_.ReadRecord(id, buffer) == 1;
}

}  // namespace reports
