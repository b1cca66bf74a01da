#pragma once
// A phone book as the report designer reaches it through the book's index view.

#include "reports/ui/ReportBook.h"

class CCorvellaView;

namespace reports::ui {

class CViewReportBook : public ReportBook {
 public:
  explicit CViewReportBook(CCorvellaView& view);

  std::string FieldName(int field) const override;
  std::string FieldText(books::RecordId id, int field) const override;
  int FirstSelectedRow() const override;
  books::RecordId RecordAtRow(int row) const override;
  const LabelRecords& Records() const override { return m_records; }
  QFont ListFont() const override;
  std::string Path() const override;

 private:
  CCorvellaView& m_view;
  StoreLabelRecords m_records;
};

}  // namespace reports::ui
