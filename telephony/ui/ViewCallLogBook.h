#pragma once
// A phone book as the call log reaches it through the book's index view.

#include "telephony/CallLogBook.h"

class CCorvellaView;

namespace telephony::ui {

class CViewCallLogBook : public CallLogBook {
 public:
  explicit CViewCallLogBook(CCorvellaView& view) : m_view(view) {}

  books::RecordStore& Store() override;
  const books::BookFields& Fields() const override;
  void ReplaceRow(books::RecordId oldId, books::RecordId newId, const std::string& text) override;
  void SetModified() override;
  books::BookWorkers& Workers() override;
  void SetStatusText(unsigned stringId, std::uint32_t number) override;
  std::vector<Row> IndexRows(bool selectedOnly) const override;
  void RebuildRows(const std::vector<books::RecordId>& oldIds,
                   const std::vector<books::IndexRow>& rows) override;

 private:
  CCorvellaView& m_view;
};

}  // namespace telephony::ui
