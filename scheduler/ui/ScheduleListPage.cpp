/*
 * Shows a schedule's events as a flat table whose model holds only event ids and a guarded pointer
 * to the document. SetRows hands both to the model, and each cell is then read from the schedule
 * file when the view asks for it. A click on a heading reorders the ids alone, never the file.
 * Mouse presses are watched on the list's viewport, where a double click passes the selected id on
 * to the main frame.
 */
#include "scheduler/ui/ScheduleListPage.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/WidgetText.h"
#include "scheduler/MonthCalendar.h"
#include "scheduler/ScheduleFile.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleFrameOperations.h"

namespace scheduler::ui {

namespace {
// Pixels, in the same column order as kHeadings, the cases of data() and the tests in Sort(); a
// change of columns must touch them all.
constexpr int kColumnWidths[5] = {60, 35, 40, 190, 100};
constexpr const char* kHeadings[5] = {"Month", "Day", "Year", "Title", "Action"};
constexpr int kCellChars = 99;
// Longer than a drawn cell, so two titles that differ only at byte 150 look alike in the list but
// still sort apart.
constexpr std::size_t kSortChars = 255;
}  // namespace

// Since only ids are kept, a changed text shows at the next repaint, while added or removed events
// need a new SetRows. The QPointer turns null when the document is destroyed, and the cells then
// come out blank.
class EventListModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
      return {};
    return QString::fromLatin1(kHeadings[section]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const CScheduleFile* file = File();
    const EventId id = rows[static_cast<std::size_t>(index.row())];
    // An id whose record has gone since the rows were set draws as an empty row instead of being
    // read.
    if (file == nullptr || !file->IsValidRecord(id)) return QString();
    switch (index.column()) {
      case 0: {
        const int month = file->Word(id, kWordMonth);
        // Months are stored from 1 and the table starts at 0: September, 9, is entry 8. Any other
        // number gives a blank cell and keeps the index in range.
        if (month < 1 || month > 12) return QString();
        return platform::ui::FromAnsi(MonthTable()[static_cast<std::size_t>(month - 1)].name);
      }
      case 1:
        return QString::number(file->Word(id, kWordDay));
      case 2:
        return QString::number(file->Word(id, kWordYear));
      case 3:
        return platform::ui::FromAnsi(file->Title(id).substr(0, kCellChars));
      case 4:
        return platform::ui::FromAnsi(file->Command(id).substr(0, kCellChars));
      default:
        return {};
    }
  }

  const CScheduleFile* File() const {
    return schedule != nullptr ? schedule->ScheduleFile() : nullptr;
  }

  // A full model reset, which also makes the view drop its selection.
  void Reset(std::vector<EventId> ids) {
    beginResetModel();
    rows = std::move(ids);
    endResetModel();
  }

  // Ascending by one column; rows of no event compare equal.
  void Sort(int column) {
    const CScheduleFile* file = File();
    if (file == nullptr || column < 0 || column > 4) return;
    auto number = [&](EventId id) {
      const RecordWord word = column == 0 ? kWordMonth : column == 1 ? kWordDay : kWordYear;
      return file->Word(id, word);
    };
    auto text = [&](EventId id) {
      const std::string_view t = column == 3 ? file->Title(id) : file->Command(id);
      return platform::ui::FromAnsi(t.substr(0, kSortChars));
    };
    std::vector<EventId> sorted = rows;
    // Stable, so equal rows keep the order they had: clicking Day, then Month, then Year leaves
    // the events in order of date.
    std::stable_sort(sorted.begin(), sorted.end(), [&](EventId a, EventId b) {
      if (!file->IsValidRecord(a) || !file->IsValidRecord(b)) return false;
      // Months compare by number, not by name, so April (4) comes after March (3); the two text
      // columns follow the user's locale.
      if (column <= 2) return number(a) < number(b);
      return QString::localeAwareCompare(text(a), text(b)) < 0;
    });
    Reset(std::move(sorted));
  }

  std::vector<EventId> rows;
  QPointer<CScheduleDoc> schedule;
};

}  // namespace scheduler::ui

CScheduleListPage::CScheduleListPage(QWidget* parent)
    : QWidget(parent), model_(new scheduler::ui::EventListModel) {
  model_->setParent(this);
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("events"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The model has to be set before the column widths below, because the header has no sections
  // until then.
  list_->setModel(model_);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(false);
  list_->header()->setStretchLastSection(false);
  // The month names fit their column in whatever font the list has.
  const int monthWidth = list_->fontMetrics().horizontalAdvance(QStringLiteral("September")) + 12;
  for (int c = 0; c < 5; ++c)
    list_->setColumnWidth(c, c == 0 ? std::max(scheduler::ui::kColumnWidths[c], monthWidth)
                                    : scheduler::ui::kColumnWidths[c]);
  layout->addWidget(list_);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CScheduleListPage::SortByColumn);
  // A scroll area receives its mouse events on the viewport, so a filter on the list itself would
  // not see them.
  list_->viewport()->installEventFilter(this);
  setMinimumSize(440, 200);
  setFocusProxy(list_);
}

CScheduleListPage::~CScheduleListPage() = default;

// A double click anywhere in the list opens the editor on the selected row,
// or on a new event when none is; a press beside the rows selects none.
bool CScheduleListPage::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
  if (watched == list_->viewport() && (press || doubleClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event comes from the viewport, so its position is already in the coordinates indexAt
    // expects.
    if (!list_->indexAt(mouse->position().toPoint()).isValid()) list_->clearSelection();
    auto* frame = scheduler::ui::GetScheduleFrameOperations();
    // The filter runs ahead of the view, but the first press of the double click has already
    // selected the row by now.
    if (doubleClick && frame != nullptr) frame->ShowSchedule(scheduler::ui::kKeepDay, SelectedEvent());
  }
  // The base returns false, so the view still gets the event and does its own selecting.
  return QWidget::eventFilter(watched, event);
}

void CScheduleListPage::SetRows(CScheduleDoc* schedule, std::vector<std::uint32_t> ids) {
  // Set before the reset, as the view may read cells through this pointer as soon as the new rows
  // are in.
  model_->schedule = schedule;
  model_->Reset(std::move(ids));
}

CScheduleDoc* CScheduleListPage::Schedule() const {
  return model_->schedule.data();
}

// Single selection allows at most one row, so the first is the only one.
std::uint32_t CScheduleListPage::SelectedEvent() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return model_->rows[static_cast<std::size_t>(rows.front().row())];
}

std::vector<std::uint32_t> CScheduleListPage::Rows() const {
  return model_->rows;
}

// Sorts upwards each time, so a second click does not reverse the order; the next SetRows replaces
// it.
void CScheduleListPage::SortByColumn(int column) {
  model_->Sort(column);
}
