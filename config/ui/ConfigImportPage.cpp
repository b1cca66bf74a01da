/*
 * Runs a network import in steps, each opening the next: a server name, its open files, the fields
 * of one file, then a search whose records go into a book. The handlers read the widgets on the
 * page's thread and start a worker with copies of the values and shared ownership of the client
 * and the link. Workers answer through the link, which posts calls back to the page's thread,
 * where ShowFiles and ShowFields fill the lists. Rows of the file list serve as file numbers in
 * later requests, so its order has to stay as received.
 */
#include "config/ui/ConfigImportPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <mutex>

#include "common/Settings.h"
#include "config/RetrievedRecords.h"
#include "network/ImportWorkers.h"
#include "network/RpcClientThread.h"
#include "network/ServerBinding.h"
#include "platform/CommandBus.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"

namespace config::ui {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

// What the workers hold of the page: every call is posted to the page's
// thread and lands only while the page is there.
class CConfigImportPage::Link : public network::ImportPageWindow {
 public:
  explicit Link(CConfigImportPage* page) : m_page(page) {}
  // Called first in the page's destructor, so that workers still running post nothing more to it.
  void Detach() {
    std::lock_guard lock(m_mutex);
    m_detached = true;
  }

  void ShowBox(std::string text, std::string caption, platform::MessageIcon icon) override {
    Post([text = std::move(text), caption = std::move(caption), icon](CConfigImportPage& page) {
      platform::ShowMessageBox(platform::ui::HandleOf(&page), text, caption, icon);
    });
  }
  void EnableListFiles(bool enable) override {
    Post([enable](CConfigImportPage& page) { page.m_listFiles->setEnabled(enable); });
  }
  void ListFiles() override {
    Post([](CConfigImportPage& page) { page.OnListFiles(); });
  }
  void ShowFiles(std::vector<std::string> lines) override {
    Post([lines = std::move(lines)](CConfigImportPage& page) { page.ShowFiles(lines); });
  }
  void ShowFields(std::vector<std::string> names) override {
    Post([names = std::move(names)](CConfigImportPage& page) { page.ShowFields(names); });
  }
  // Each search hands its records to its own target (SearchTargetLink).
  void AddRetrieved(std::vector<std::uint8_t>, std::int32_t) override {}

 private:
  void Post(std::function<void(CConfigImportPage&)> call) {
    {
      std::lock_guard lock(m_mutex);
      if (m_detached) return;
    }
    // The test above covers new calls; this guarded pointer covers those already queued, since it
    // turns null once the page is destroyed and the call is then dropped.
    QPointer<CConfigImportPage> page(m_page);
    platform::GetCommandBus().Post([page, call = std::move(call)] {
      if (page) call(*page);
    });
  }

  CConfigImportPage* m_page;
  std::mutex m_mutex;
  bool m_detached = false;
};

CConfigImportPage::CConfigImportPage(ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  m_server = new QLineEdit(this);
  m_server->setMaxLength(20);
  m_find = new QPushButton("Find available Server ( UNC name )", this);
  m_listFiles = new QPushButton("Files open and available on Server", this);
  m_files = new QListWidget(this);
  m_fields = new QListWidget(this);
  m_fields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_search = new QLineEdit(this);
  m_search->setMaxLength(255);
  m_searchButton = new QPushButton("Search selected fields and retrieve records", this);
  m_searchButton->setDefault(true);
  // Only the server name and the file list start enabled; the others wait for the step that makes
  // them usable.
  for (QWidget* w : {static_cast<QWidget*>(m_find), static_cast<QWidget*>(m_listFiles),
                     static_cast<QWidget*>(m_fields), static_cast<QWidget*>(m_search),
                     static_cast<QWidget*>(m_searchButton)}) {
    w->setEnabled(false);
  }

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_server, 0, 0);
  layout->addWidget(m_find, 1, 0);
  layout->addWidget(m_listFiles, 2, 0);
  layout->addWidget(m_files, 3, 0);
  layout->addWidget(new QLabel("Fields in selected file", this), 0, 1);
  layout->addWidget(m_fields, 1, 1, 3, 1);
  layout->addWidget(m_search, 4, 0);
  layout->addWidget(m_searchButton, 4, 1);

  connect(m_server, &QLineEdit::textChanged, this, &CConfigImportPage::OnServerNameChange);
  connect(m_find, &QPushButton::clicked, this, &CConfigImportPage::OnFindServer);
  connect(m_listFiles, &QPushButton::clicked, this, &CConfigImportPage::OnListFiles);
  connect(m_files, &QListWidget::itemSelectionChanged, this, &CConfigImportPage::OnFileChosen);
  connect(m_fields, &QListWidget::itemSelectionChanged, this, &CConfigImportPage::OnFieldSelect);
  connect(m_searchButton, &QPushButton::clicked, this, &CConfigImportPage::OnSearch);
  // The default button: Enter in the search text presses it.
  connect(m_search, &QLineEdit::returnPressed, this, [this] {
    if (m_searchButton->isEnabled()) OnSearch();
  });

  // The page's initialisation: the client thread, then the stored server.
  m_link = std::make_shared<Link>(this);
  m_client = std::make_shared<network::RpcClientThread>(network::SystemClientIdentity(),
                                                        platform::ui::HandleOf(this));
  // Comes after the connections: a stored name changes the text and so enables Find through
  // OnServerNameChange, while an empty one changes nothing and leaves it disabled.
  m_server->setText(
      FromAnsi(CSettings().GetText(StringId::kSettingsSection, StringId::kServer, {}, 20)));
}

CConfigImportPage::~CConfigImportPage() {
  // The order matters: Detach stops new posts, AbandonAll ends the waits on the network, and only
  // then can JoinAll return promptly. Joining first could block for as long as a call is pending,
  // and the workers must be gone before the page's members are.
  m_link->Detach();
  m_client->AbandonAll();
  m_workers.JoinAll();
}

void CConfigImportPage::OnServerNameChange() {
  m_find->setEnabled(true);
}

void CConfigImportPage::OnFindServer() {
  const std::string name = ToAnsi(m_server->text());
  // The edit limits characters, this test limits bytes: 11 characters of two bytes each make 22,
  // and nothing is stored or started.
  if (name.size() > 20) return;
  m_server->setText(FromAnsi(name));
  // Stored before the connection is tried, so the name is kept even when the server does not
  // answer.
  CSettings().PutString(StringId::kSettingsSection, StringId::kServer, name);
  m_files->clear();
  m_fields->clear();
  m_searchButton->setEnabled(false);
  m_client->SetServer(name, network::ServerTcpPort());
  m_workers.Start([client = m_client, link = m_link, name](std::stop_token) {
    network::ConnectServerThread(*client, *link, name);
  });
}

void CConfigImportPage::OnListFiles() {
  // Also reached from a worker through the link's ListFiles. The clearing is done here since
  // ShowFiles only appends.
  m_files->clear();
  m_workers.Start([client = m_client, link = m_link](std::stop_token) {
    network::ListServerFilesThread(*client, *link);
  });
}

void CConfigImportPage::ShowFiles(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) m_files->addItem(FromAnsi(line));
}

void CConfigImportPage::OnFileChosen() {
  const int row = m_files->currentRow();
  // Clearing the list can change the selection as well, and that must not send a request.
  if (row < 0 || m_files->selectedItems().isEmpty()) return;
  m_search->setEnabled(true);
  m_fields->setEnabled(true);
  m_fields->clear();
  m_workers.Start([client = m_client, link = m_link, row](std::stop_token) {
    network::GetServerFieldsThread(*client, *link, row);
  });
}

void CConfigImportPage::ShowFields(const std::vector<std::string>& names) {
  m_fields->clear();
  for (const std::string& name : names) m_fields->addItem(FromAnsi(name));
  // Rows 1 and 3 are preselected where they exist; item() gives null past the end, so a list of
  // two names selects row 1 only.
  for (int row : {1, 3}) {
    if (QListWidgetItem* item = m_fields->item(row)) item->setSelected(true);
  }
  // Has to follow the selecting: setSelected triggers OnFieldSelect, which disables the button as
  // long as the list has no selected current row.
  m_searchButton->setEnabled(true);
  m_search->setText(QStringLiteral("<search string>"));
  m_search->selectAll();
  m_search->setFocus();
}

void CConfigImportPage::OnFieldSelect() {
  QListWidgetItem* focus = m_fields->currentItem();
  // The current row decides, not the count of selected ones: with rows 1 and 3 selected, toggling
  // row 3 off by Ctrl+click disables the button although row 1 stays selected.
  m_searchButton->setEnabled(focus != nullptr && focus->isSelected());
}

namespace {

// One search's view of the page: everything goes to the page, except that
// the records go to the book that was active when this search started, even
// when a later search has chosen another one meanwhile.
class SearchTargetLink : public network::ImportPageWindow {
 public:
  SearchTargetLink(std::shared_ptr<network::ImportPageWindow> page, books::CBookFile* book,
                   RunLinkPtr target)
      : m_page(std::move(page)), m_book(book), m_target(std::move(target)) {}
  void ShowBox(std::string text, std::string caption, platform::MessageIcon icon) override {
    m_page->ShowBox(std::move(text), std::move(caption), icon);
  }
  void EnableListFiles(bool enable) override { m_page->EnableListFiles(enable); }
  void ListFiles() override { m_page->ListFiles(); }
  void ShowFiles(std::vector<std::string> lines) override { m_page->ShowFiles(std::move(lines)); }
  void ShowFields(std::vector<std::string> names) override { m_page->ShowFields(std::move(names)); }
  void AddRetrieved(std::vector<std::uint8_t> stream, std::int32_t recordCount) override {
    // The target's view may go (its book closed) while the records travel:
    // then they go nowhere.
    books::CBookFile* book = m_book;
    RunLinkPtr target = m_target;
    // Posted straight to the bus, not through m_page, so the delivery does not depend on the
    // import page.
    platform::GetCommandBus().Post(
        [book, target, stream = std::move(stream), recordCount]() mutable {
          // Tested in the posted call right before use: the raw book pointer may be followed only
          // while the link still has its window.
          if (target->window == nullptr) return;
          StartAddRetrievedRecords(*book, target, std::move(stream), recordCount);
        });
  }

 private:
  std::shared_ptr<network::ImportPageWindow> m_page;
  books::CBookFile* m_book;
  RunLinkPtr m_target;
};

}  // namespace

void CConfigImportPage::OnSearch() {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  RunLinkPtr target = view->RunLink();
  if (!target || target->window == nullptr) return;
  auto link = std::make_shared<SearchTargetLink>(m_link, &view->Book(), target);
  const int file = m_files->currentRow();
  // One flag per server field, zero to start with: rows 1 and 3 selected give 0, 1, 0, 1 and zeros
  // after that. The loop stops at the shorter of the array and the list.
  std::array<std::int32_t, network::kServerFieldCount> selection{};
  for (int k = 0; k < network::kServerFieldCount && k < m_fields->count(); ++k) {
    selection[static_cast<std::size_t>(k)] = m_fields->item(k)->isSelected() ? 1 : 0;
  }
  const std::string text = ToAnsi(m_search->text());
  m_workers.Start([client = m_client, link, file, selection, text](std::stop_token) {
    network::SearchServerThread(*client, *link, file, selection, text);
  });
}

}  // namespace config::ui
