#include "books/ui/IndexModel.h"

#include <mutex>
#include <shared_mutex>

#include "books/IndexCompare.h"
#include "platform/ui/WidgetText.h"

namespace books::ui {
namespace {

// Rows inserted one by one while the list shows; larger batches replace the
// list's rows as a whole.
constexpr std::size_t kSmallBatch = 256;
// Runs of removed rows reported one by one; more replace the rows whole.
constexpr std::size_t kFewRuns = 64;

QString CellString(std::string text) {
  if (text.size() > kMaxCellText) text.resize(kMaxCellText);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return platform::ui::FromAnsi(text);
}

}  // namespace

IndexModel::IndexModel(QObject* parent) : QAbstractTableModel(parent) {}

int IndexModel::FieldOfColumn(int column) const {
  return book_ != nullptr ? book_->FieldOfColumn(column + 1) : -1;
}

void IndexModel::InsertColumn(int position, const QString& title) {
  position = std::clamp(position, 0, ColumnCount());
  beginInsertColumns({}, position, position);
  titles_.insert(titles_.begin() + position, title);
  endInsertColumns();
}

void IndexModel::RemoveColumn(int position) {
  if (position < 0 || position >= ColumnCount()) return;
  beginRemoveColumns({}, position, position);
  titles_.erase(titles_.begin() + position);
  endRemoveColumns();
}

void IndexModel::DetachBook() {
  beginResetModel();
  book_ = nullptr;
  rows_.Clear();
  pending_.clear();
  endResetModel();
}

void IndexModel::SetRedraw(bool on) {
  redraw_ = on;
  if (on) Flush();
}

void IndexModel::Flush() {
  if (pending_.empty()) return;
  beginResetModel();
  rows_.InsertMany(std::move(pending_));
  pending_.clear();
  endResetModel();
  emit rowsReset();
}

void IndexModel::InsertRows(std::vector<IndexRow> rows) {
  if (!redraw_ || rows.size() > kSmallBatch) {
    if (pending_.empty())
      pending_ = std::move(rows);
    else
      pending_.insert(pending_.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    if (redraw_) Flush();
    return;
  }
  for (IndexRow& row : rows) {
    const int at = static_cast<int>(rows_.InsertPosition(row.text));
    beginInsertRows({}, at, at);
    rows_.Insert(std::move(row));
    endInsertRows();
  }
}

std::vector<RecordId> IndexModel::RemoveSelectedRows() {
  Flush();
  struct Run {
    std::size_t first, count;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_.IsSelected(i)) continue;
    if (!runs.empty() && runs.back().first + runs.back().count == i)
      ++runs.back().count;
    else
      runs.push_back({i, 1});
  }
  const std::vector<RecordId> ids = rows_.SelectedIds();
  if (runs.size() > kFewRuns) {
    beginResetModel();
    rows_.RemoveSelected();
    endResetModel();
    emit rowsReset();
    return ids;
  }
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    beginRemoveRows({}, static_cast<int>(run->first),
                    static_cast<int>(run->first + run->count - 1));
    rows_.RemoveRange(run->first, run->count);
    endRemoveRows();
  }
  return ids;
}

void IndexModel::SortByField(int field, bool dateOrder) {
  Flush();
  if (book_ == nullptr || field < 0) return;
  beginResetModel();
  rows_.SortByField(book_->Store(), field, dateOrder);
  endResetModel();
  emit rowsReset();
}

bool IndexModel::ReplaceRow(RecordId oldId, RecordId newId, const std::string& text) {
  Flush();
  const std::ptrdiff_t row = rows_.FindById(oldId);
  if (row < 0) return false;
  rows_.Replace(static_cast<std::size_t>(row), IndexRow{text, newId});
  emit dataChanged(index(static_cast<int>(row), 0),
                   index(static_cast<int>(row), std::max(0, ColumnCount() - 1)));
  return true;
}

void IndexModel::ClearRows() {
  beginResetModel();
  rows_.Clear();
  pending_.clear();
  endResetModel();
  emit rowsReset();
}

void IndexModel::RemoveRowsInOrder(const std::vector<RecordId>& ids) {
  Flush();
  if (ids.empty()) return;
  beginResetModel();
  rows_.RemoveInOrder(ids);
  endResetModel();
  emit rowsReset();
}

void IndexModel::ReplaceRowIds(const std::vector<IndexRow>& replacements,
                               const std::vector<RecordId>& oldIds) {
  Flush();
  if (rows_.ReplaceIds(replacements, oldIds) == 0 || rows_.empty()) return;
  emit dataChanged(index(0, 0),
                   index(static_cast<int>(rows_.size()) - 1, std::max(0, ColumnCount() - 1)));
}

void IndexModel::RefreshRowTexts(int field) {
  Flush();
  if (book_ == nullptr) return;
  beginResetModel();
  rows_.RefreshTexts(book_->Store(), field);
  endResetModel();
  emit rowsReset();
}

int IndexModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int IndexModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant IndexModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= rows_.size()) return {};
  if (index.column() == 0) return CellString(rows_[row].text);
  const int field = FieldOfColumn(index.column());
  if (book_ == nullptr || field < 0) return QString();
  const RecordStore& store = book_->Store();
  std::shared_lock lock(store.Mutex());
  return CellString(IndexCellText(store, rows_.Id(row), field));
}

QVariant IndexModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount())
    return {};
  return titles_[static_cast<std::size_t>(section)];
}

}  // namespace books::ui
