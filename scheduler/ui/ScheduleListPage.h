#pragma once
// The page of the event list: five columns (Month, Day, Year, Title, Action)
// of one schedule's events, read from its store whenever they are drawn,
// sorted by a clicked heading, a double click opening the editor.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class CScheduleDoc;
class QTreeView;

namespace scheduler::ui {
class EventListModel;
}

class CScheduleListPage : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleListPage(QWidget* parent = nullptr);
  ~CScheduleListPage() override;

  // The rows: events of that schedule, in this order.
  void SetRows(CScheduleDoc* schedule, std::vector<std::uint32_t> ids);
  CScheduleDoc* Schedule() const;
  // The selected row's event, 0 for none.
  std::uint32_t SelectedEvent() const;
  std::vector<std::uint32_t> Rows() const;
  void SortByColumn(int column);
  QTreeView* List() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  scheduler::ui::EventListModel* model_;
  QTreeView* list_;
};
