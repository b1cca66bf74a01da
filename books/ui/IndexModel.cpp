#include "books/ui/IndexModel.h"

#include <QTimer>
#include <chrono>
#include <shared_mutex>

#include "books/IndexCompare.h"
#include "platform/CommandBus.h"
#include "platform/ui/WidgetText.h"

namespace books::ui {
namespace {

// Rows inserted one by one while the list shows; larger batches replace the
// list's rows as a whole.
constexpr std::size_t kSmallBatch = 256;
// Waiting rows up to this many are ordered on the spot; more by a worker.
constexpr std::size_t kOrderedInPlace = 8192;
// While redrawing is off (a load), waiting rows go to the ordering worker in
// chunks, so that it orders them while more arrive: a sixteenth of the rows
// expected, between these many. What is left for the worker when the last
// rows are in (a chunk at most, then one merge) stays small for small books.
constexpr std::size_t kFewestChunkRows = 8192;
constexpr std::size_t kChunkRows = 65536;
// How long the end of a load waits for its ordering worker at most (a
// million rows' last chunk and merge take about 3 ms).
constexpr std::chrono::milliseconds kLoadEndWait{10};
// A sort's order is applied in place for at most this long per turn of the
// event loop (a million rows in random order take about 150 ms of moves),
// the time looked at every so many moves.
constexpr std::chrono::milliseconds kReorderSlice{8};
constexpr std::size_t kMovesPerCheck = 4096;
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

// What posted results reach: the model while it shows its book.
struct IndexModel::Link {
  IndexModel* model = nullptr;
};

// Waiting rows that a worker puts in order, handed to it in chunks while
// more are arriving and at once when they are wanted.
struct IndexModel::Ordering {
  explicit Ordering(std::size_t expected) : worker(expected) {}
  RowOrderWorker worker;
};

// One column sort: set up before its worker starts, read-only afterwards.
struct IndexModel::SortJob {
  std::stop_source stop;
  int field = -1;
  bool dateOrder = false;
  std::uint64_t version = 0;  // of the rows whose ids the worker sorts
};

IndexModel::IndexModel(QObject* parent)
    : QAbstractTableModel(parent), link_(std::make_shared<Link>(Link{this})) {}

// A sort's order being applied to the rows in place (IndexRows::BeginReorder):
// the rows read in their old order until it is done.
struct IndexModel::Gather {
  std::shared_ptr<SortJob> job;
  std::uint64_t version = 0;
};

IndexModel::~IndexModel() {
  link_->model = nullptr;
  if (ordering_ != nullptr) ordering_->worker.Abandon();
  rows_.Clear();
  CancelSort();
}

void IndexModel::ResetWith(const std::function<void()>& change) {
  SettleGather();
  beginResetModel();
  change();
  endResetModel();
  RowsChanged();
  emit rowsReset();
}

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

void IndexModel::SetColumnTitle(int position, const QString& title) {
  if (position < 0 || position >= ColumnCount() || titles_[position] == title) return;
  titles_[position] = title;
  emit headerDataChanged(Qt::Horizontal, position, position);
}

void IndexModel::DetachBook() {
  // Results of workers still running find nothing from now on.
  link_->model = nullptr;
  link_ = std::make_shared<Link>(Link{this});
  beginResetModel();
  // Cleared first: an order half applied goes with the rows.
  rows_.Clear();
  CancelSort();
  queuedSortField_ = -1;
  book_ = nullptr;
  std::vector<IndexRow>().swap(pending_);
  DropOrdering();
  endResetModel();
  RowsChanged();
}

void IndexModel::ExpectRows(std::uint32_t rows) {
  expected_ = rows;
  chunkRows_ = std::clamp<std::size_t>(rows / 16, kFewestChunkRows, kChunkRows);
}

void IndexModel::SetRedraw(bool on) {
  redraw_ = on;
  if (!on) return;
  if (ordering_ != nullptr && orderingOpen_) {
    // The load's end. The worker is left a chunk at most and one merge:
    // waiting for that here, the rows join the list in this same turn,
    // without a paint of the empty list before its result's posted call
    // comes. A worker that has fallen behind is not waited for long; its
    // posted call then finishes.
    HandPending(true);
    if (ordering_->worker.WaitFor(kLoadEndWait)) FinishOrdering(true);
    return;
  }
  Flush();
}

void IndexModel::Flush() {
  if (ordering_ != nullptr) {
    // A worker ordering chunks gets the rest; its end flushes again.
    if (orderingOpen_) HandPending(true);
    return;
  }
  if (pending_.empty()) return;
  if (book_ == nullptr || pending_.size() <= kOrderedInPlace) {
    std::vector<IndexRow> rows = std::move(pending_);
    pending_.clear();
    ResetWith([&] { rows_.InsertMany(std::move(rows)); });
    return;
  }
  StartOrdering();
  HandPending(true);
}

void IndexModel::StartOrdering() {
  auto job = std::make_shared<Ordering>(std::max<std::size_t>(expected_, pending_.size()));
  expected_ = 0;
  orderingCount_ = 0;
  orderingOpen_ = true;
  ordering_ = job;
  book_->Workers().Start([job, link = link_](std::stop_token stop) {
    job->worker.Run(stop);
    platform::GetCommandBus().Post([job, link] {
      if (link->model != nullptr && link->model->ordering_ == job)
        link->model->FinishOrdering(true);
    });
  });
}

void IndexModel::HandPending(bool last) {
  orderingCount_ += pending_.size();
  ordering_->worker.Hand(std::move(pending_), last);
  pending_ = {};
  if (last) orderingOpen_ = false;
}

void IndexModel::DropOrdering() {
  // Its result finds another ordering (or none) and is not used.
  if (ordering_ != nullptr) ordering_->worker.Abandon();
  ordering_.reset();
  orderingCount_ = 0;
  orderingOpen_ = false;
}

void IndexModel::FinishOrdering(bool flush) {
  if (ordering_ == nullptr) return;
  // Every row inserted so far is wanted now.
  if (orderingOpen_) HandPending(true);
  const std::shared_ptr<Ordering> job = std::move(ordering_);
  ordering_.reset();
  job->worker.Wait();
  std::vector<IndexRow> rows = job->worker.Take();
  orderingCount_ = 0;
  ResetWith([&] { rows_.InsertOrdered(std::move(rows)); });
  if (flush && redraw_) Flush();
  if (queuedSortField_ >= 0 && ordering_ == nullptr) {
    const int field = queuedSortField_;
    queuedSortField_ = -1;
    StartSort(field, queuedSortDates_);
  }
}

void IndexModel::Settle() {
  SettleGather();
  while (ordering_ != nullptr || !pending_.empty()) {
    if (ordering_ != nullptr) FinishOrdering(false);
    if (!pending_.empty()) {
      std::vector<IndexRow> rows = std::move(pending_);
      pending_.clear();
      ResetWith([&] { rows_.InsertMany(std::move(rows)); });
    }
  }
}

void IndexModel::InsertRows(std::vector<IndexRow> rows) {
  if (!redraw_ || rows.size() > kSmallBatch || ordering_ != nullptr) {
    // During a load the rows go to a worker in chunks as they come.
    const bool chunked = !redraw_ && book_ != nullptr && (ordering_ == nullptr || orderingOpen_);
    if (pending_.empty() && (chunked || expected_ <= rows.size())) {
      pending_ = std::move(rows);
    } else {
      const std::size_t wanted = pending_.size() + rows.size();
      if (wanted > pending_.capacity()) {
        if (chunked) {
          pending_.reserve(std::max(chunkRows_, wanted));
        } else {
          // Room for what the loader expects, else an eighth more: a doubling
          // vector would hold up to three times the rows while it grows.
          pending_.reserve(std::max<std::size_t>(expected_, wanted + wanted / 8));
          expected_ = 0;
        }
      }
      pending_.insert(pending_.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    }
    if (redraw_) {
      Flush();
    } else if (chunked && pending_.size() >= chunkRows_) {
      if (ordering_ == nullptr) StartOrdering();
      HandPending(false);
    }
    return;
  }
  SettleGather();
  for (IndexRow& row : rows) {
    const int at = static_cast<int>(rows_.InsertPosition(row.text));
    beginInsertRows({}, at, at);
    rows_.Insert(std::move(row));
    endInsertRows();
    RowsChanged();
  }
}

std::vector<RecordId> IndexModel::RemoveSelectedRows() {
  Settle();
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
    ResetWith([this] { rows_.RemoveSelected(); });
    return ids;
  }
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    beginRemoveRows({}, static_cast<int>(run->first),
                    static_cast<int>(run->first + run->count - 1));
    rows_.RemoveRange(run->first, run->count);
    endRemoveRows();
  }
  RowsChanged();
  return ids;
}

void IndexModel::SortByField(int field, bool dateOrder) {
  if (book_ == nullptr || field < 0) return;
  // The rows waiting or being ordered so far are sorted too.
  if (!pending_.empty() || orderingOpen_) Flush();
  if (ordering_ != nullptr || gather_ != nullptr) {
    // After the rows being ordered, or the order being applied, are in.
    if (ordering_ != nullptr) CancelSort();
    queuedSortField_ = field;
    queuedSortDates_ = dateOrder;
    return;
  }
  StartSort(field, dateOrder);
}

void IndexModel::CancelSort() {
  if (sort_ != nullptr) sort_->stop.request_stop();
  sort_.reset();
  // An order half applied is finished: the rows are whole only then.
  if (gather_ != nullptr) rows_.FinishReorder();
  gather_.reset();
}

void IndexModel::ContinueGather() {
  if (gather_ == nullptr) return;
  if (gather_->version != version_) {
    // The rows changed while the order was applied: sort them again.
    const std::shared_ptr<SortJob> job = gather_->job;
    gather_.reset();
    StartSort(job->field, job->dateOrder);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + kReorderSlice;
  while (!rows_.ContinueReorder(kMovesPerCheck)) {
    if (std::chrono::steady_clock::now() >= until) {
      QTimer::singleShot(0, this, [this] { ContinueGather(); });
      return;
    }
  }
  EndGather();
}

void IndexModel::SettleGather() {
  if (gather_ == nullptr) return;
  // A change of the rows cannot wait for the slices: the rest of the moves
  // are made at once and the new order shown before the change.
  rows_.FinishReorder();
  EndGather();
}

void IndexModel::EndGather() {
  gather_.reset();
  RowsChanged();
  emit rowsRewritten();
  emit rowsReset();
  emit sorted();
  if (queuedSortField_ >= 0 && ordering_ == nullptr && sort_ == nullptr) {
    const int field = queuedSortField_;
    queuedSortField_ = -1;
    StartSort(field, queuedSortDates_);
  }
}

void IndexModel::StartSort(int field, bool dateOrder) {
  CancelSort();
  auto job = std::make_shared<SortJob>();
  job->field = field;
  job->dateOrder = dateOrder;
  job->version = version_;
  sort_ = job;
  const RecordStore* store = &book_->Store();
  book_->Workers().Start([job, link = link_, store,
                          ids = rows_.Ids()](std::stop_token stop) mutable {
    // Closing the book stops the sort as a later click does.
    const std::stop_callback forward(stop, [job] { job->stop.request_stop(); });
    std::vector<std::uint32_t> destinations = OrderDestinations(ColumnSortOrder(
        *store, std::move(ids), job->field, job->dateOrder, job->stop.get_token()));
    if (job->stop.stop_requested()) return;
    platform::GetCommandBus().Post([job, link, destinations = std::move(destinations)]() mutable {
      if (link->model != nullptr) link->model->FinishSort(job, std::move(destinations));
    });
  });
}

void IndexModel::FinishSort(const std::shared_ptr<SortJob>& job,
                            std::vector<std::uint32_t> destinations) {
  if (sort_ != job) return;  // replaced by a later sort
  sort_.reset();
  if (job->version != version_ || destinations.size() != rows_.size()) {
    // The rows changed while the worker sorted their ids: sort them again.
    StartSort(job->field, job->dateOrder);
    return;
  }
  // The rows move into their new order in place a slice at a time (the list
  // goes on showing the old order meanwhile, and a click on a row selects
  // the row it shows) and the new order is shown whole at the end.
  gather_ = std::make_unique<Gather>();
  gather_->job = job;
  gather_->version = version_;
  rows_.BeginReorder(std::move(destinations));
  ContinueGather();
}

bool IndexModel::ReplaceRow(RecordId oldId, RecordId newId, const std::string& text) {
  Settle();
  const std::ptrdiff_t row = rows_.FindById(oldId);
  if (row < 0) return false;
  rows_.Replace(static_cast<std::size_t>(row), IndexRow{text, newId});
  RowsChanged();
  emit dataChanged(index(static_cast<int>(row), 0),
                   index(static_cast<int>(row), std::max(0, ColumnCount() - 1)));
  return true;
}

void IndexModel::ClearRows() {
  ResetWith([this] {
    rows_.Clear();
    std::vector<IndexRow>().swap(pending_);
    // A batch being ordered is dropped with the rest.
    DropOrdering();
  });
  if (queuedSortField_ >= 0) {
    queuedSortField_ = -1;
  }
}

void IndexModel::RemoveRowsInOrder(const std::vector<RecordId>& ids) {
  Settle();
  if (ids.empty()) return;
  ResetWith([&] { rows_.RemoveInOrder(ids); });
}

void IndexModel::ReplaceRowIds(const std::vector<IndexRow>& replacements,
                               const std::vector<RecordId>& oldIds) {
  Settle();
  if (rows_.ReplaceIds(replacements, oldIds) == 0 || rows_.empty()) return;
  RowsChanged();
  emit rowsRewritten();
}

void IndexModel::RefreshRowTexts(int field) {
  Settle();
  if (book_ == nullptr) return;
  ResetWith([&] { rows_.RefreshTexts(book_->Store(), field); });
}

QModelIndex IndexModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows_.size() ||
      column >= ColumnCount())
    return {};
  return createIndex(row, column);
}

bool IndexModel::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && !rows_.empty() && !titles_.empty();
}

Qt::ItemFlags IndexModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this ||
      static_cast<std::size_t>(index.row()) >= rows_.size() || index.column() >= ColumnCount())
    return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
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
