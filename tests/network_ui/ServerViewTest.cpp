// The server document and its view in the running application, driven with
// the mouse and keys: a new server file saved and read back, Start and Stop,
// the accounts dialog, and the server library's requests served from the
// books open in this copy, from a thread of their own as the library sends
// them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <cstdlib>
#include <QEventLoop>
#include <future>
#include <thread>
#include <shared_mutex>

#include "books/ui/CorvellaDoc.h"
#include "common/Settings.h"
#include "network/DayNumber.h"
#include "network/ServerRpcClient.h"
#include "network/ServerFile.h"
#include "network/ServerRpcClient.h"
#include "network/ServerViewLink.h"
#include "network/ui/RPCDoc.h"
#include "network/ui/RPCUsersDlg.h"
#include "network/ui/RPCView.h"
#include "platform/CommandBus.h"
#include "platform/LittleEndian.h"
#include "platform/LocalTime.h"
#include "platform/ProfileFile.h"
#include "platform/services/RpcException.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WidgetText.h"
#include "qxserver/StoreSearchResults.h"
#include "resources/StringTable.h"
#include "tests/support/AppTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using test_qt::PumpUntil;

class ServerViewTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    platform::SetClockForTesting(platform::MakeLocalDateTime(1998, 1, 5, 9, 0));
    // The server listens where no other test's does.
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()).constData(), 1);
    const int port = test_net::FreePort();
    CSettings().PutInt(StringId::kSettingsSection, StringId::kServerPort, port);
    // The server library keeps its own copy of the program's paths and
    // finds its settings in the user's settings folder: the port goes there
    // too, or its server would listen on the default port that other
    // programs on this machine may hold.
    const QString config = dir.filePath(QStringLiteral("config"));
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config).constData(), 1);
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/Corvella")));
    platform::WriteProfileInt((config + QStringLiteral("/Corvella/Corvella.ini")).toStdString(),
                              "Corvella", "Server Port", port);
    NewApp();
  }
  void TearDown() override {
    AppTest::TearDown();
    platform::ResetClockForTesting();
    qxserver::ClearSearchResults();
  }

  void Start(const QStringList& books = {}) {
    ASSERT_TRUE(app->InitInstance({books.join(QLatin1Char('|'))}));
    app->Frame()->show();
    app->Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->Frame()));
    for (CCorvellaDoc* book : Books())
      ASSERT_TRUE(PumpUntil([book] { return !book->BookFile()->IsLoading(); }));
    app->Documents()->SetTemplateChooser(
        [](const std::vector<platform::ui::DocTemplate*>& offered) {
          for (platform::ui::DocTemplate* t : offered)
            if (t->ResourceId() == 247) return t;
          return static_cast<platform::ui::DocTemplate*>(nullptr);
        });
  }
  static std::vector<CCorvellaDoc*> Books() {
    std::list<CCorvellaDoc*> list;
    ::GetOpenBooks(list);
    return {list.begin(), list.end()};
  }
  QString Book(const char* name, const std::vector<std::string>& lastNames) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(test_books::WriteBook(path.toStdString(), test_books::LastNameRecords(lastNames)));
    return path;
  }
  // File New, as the user asks for it.
  CRPCView* NewServer() {
    QTest::keyClick(app->Frame(), Qt::Key_N, Qt::ControlModifier);
    auto* view = dynamic_cast<CRPCView*>(app->Frame()->ActiveView());
    if (view != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    return view;
  }
  // Opens a menu of the menu bar with the mouse and clicks one of its
  // entries; false when the entry is not there or not enabled.
  bool ChooseFromMenu(const QString& title, const QString& entry) {
    QMenuBar* bar = app->Frame()->menuBar();
    QAction* menuAction = nullptr;
    for (QAction* action : bar->actions())
      if (action->text().remove(QLatin1Char('&')) == title) menuAction = action;
    if (menuAction == nullptr) return false;
    app->Frame()->Router().UpdateAll();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    if (!PumpUntil([menu] { return menu->isVisible(); })) return false;
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
      if (action->isVisible() && action->text().remove(QLatin1Char('&')) == entry) item = action;
    if (item == nullptr || !item->isEnabled()) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    app->Frame()->activateWindow();
    return true;
  }
  bool Enabled(int id) {
    app->Frame()->Router().UpdateAll();
    return app->Frame()->Router().Action(id)->isEnabled();
  }
  // A request sent from a thread of its own, as the library sends it.
  template <typename Result>
  Result Send(const std::shared_ptr<network::ServerViewLink>& link,
              std::function<Result(network::ServerRequests&)> request, bool* ran = nullptr) {
    Result result{};
    auto sent = std::async(std::launch::async, [&] {
      return link->Send([&](network::ServerRequests& r) { result = request(r); });
    });
    EXPECT_TRUE(PumpUntil(
        [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const bool done = sent.get();
    if (ran != nullptr) *ran = done;
    return result;
  }
  static std::shared_ptr<network::ServerViewLink> LinkTo(CRPCView* view) {
    return network::ServerViewLink::Make(
        [view = QPointer<CRPCView>(view)](std::function<void()> call) {
          platform::GetCommandBus().Post([view, call = std::move(call)] {
            if (view) call();
          });
        },
        view);
  }
};

TEST_F(ServerViewTest, NewServerFileIsSavedAndReadBackWithTheFramePlace) {
  Start();
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  // A negative height gives the size of the characters themselves, so -11 has to come out as a
  // list font of 11 pixels.
  EXPECT_EQ(view->DisplayLogFont().height, -11);
  EXPECT_EQ(view->ActivityList()->font().pixelSize(), 11);
  const QString path = dir.filePath(QStringLiteral("clients.Net"));
  // Answers the file dialog with the path, so no dialog waits for a user.
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return path; });
  // Nothing has been entered in the new document, so the change is marked by hand to give Save
  // something to do. A successful save has to clear the mark again.
  view->GetDocument()->SetModified(true);
  ASSERT_TRUE(Enabled(57603));
  QTest::keyClick(app->Frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  EXPECT_FALSE(view->GetDocument()->IsModified());

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // With this face name and no accounts the length is fixed, so a change of the file's layout
  // shows here before the fields are compared.
  ASSERT_EQ(bytes.size(), 46);
  const network::ServerFileResult read = network::LoadServerFile(path.toStdString());
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.data.faceName, "Arial");
  EXPECT_EQ(read.data.weight, 200);
  EXPECT_EQ(read.data.pitchAndFamily, 18);
  EXPECT_TRUE(read.data.accounts.empty());
  platform::ui::ChildFrame* frame = view->Frame();
  // The file keeps the corner in screen coordinates while geometry() is relative to the parent, so
  // the corner is mapped before the comparison. The width is the same in both.
  const QPoint screen = frame->parentWidget()->mapToGlobal(frame->geometry().topLeft());
  EXPECT_EQ(read.data.frameRect.left, screen.x());
  EXPECT_EQ(read.data.frameRect.top, screen.y());
  EXPECT_EQ(read.data.frameRect.Width(), frame->width());

  // Opened again, the frame goes back to where it was.
  const QRect placed = frame->geometry();
  // The old view has to be gone before the file is opened again, or the active view found
  // afterwards could still be the old one.
  frame->close();
  ASSERT_TRUE(PumpUntil([&] { return app->Frame()->ActiveView() == nullptr; }));
  ASSERT_NE(app->Documents()->OpenDocumentFile(path), nullptr);
  auto* again = dynamic_cast<CRPCView*>(app->Frame()->ActiveView());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Frame()->geometry(), placed);
}

TEST_F(ServerViewTest, FailedSaveIsReportedAndKeepsTheDocumentModified) {
  Start();
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  // A new account changes the document, so here the modified mark comes from real data that a
  // failed save must not lose.
  view->GetDocument()->RegisterClient("alice");
  ASSERT_TRUE(view->GetDocument()->IsModified());
  // The folder does not exist, so the file cannot be created.
  const QString path = dir.filePath(QStringLiteral("no-such-folder/clients.Net"));
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return path; });
  ASSERT_TRUE(Enabled(57603));
  QTest::keyClick(app->Frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error opening file.");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_TRUE(view->GetDocument()->IsModified());
  EXPECT_TRUE(Enabled(57603));
}

TEST_F(ServerViewTest, DamagedServerFileIsReportedAndNotOpened) {
  Start();
  const QString path = dir.filePath(QStringLiteral("bad.Net"));
  // The length is given because the bytes include zeros, and a std::string made from the literal
  // alone would stop at the first.
  ASSERT_TRUE(test_books::WriteFileBytes(path.toStdString(), std::string("\x12\0\0\0\xff", 5)));
  EXPECT_EQ(app->Documents()->OpenDocumentFile(path), nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error opening file.");
  // A failed load must not leave an empty server window behind.
  EXPECT_EQ(app->Frame()->ActiveView(), nullptr);
}

TEST_F(ServerViewTest, StartAndStopFromTheEditMenu) {
  Start();
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Enabled(CRPCView::kIdStart));
  EXPECT_FALSE(Enabled(CRPCView::kIdStop));
  // The book commands have nothing to act on here.
  for (int id : {32772, 32774, 32776, 32805}) EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(ChooseFromMenu("Edit", "Start"));
  EXPECT_TRUE(CRPCView::ServerThreadRuns());
  EXPECT_FALSE(Enabled(CRPCView::kIdStart));
  EXPECT_TRUE(Enabled(CRPCView::kIdStop));
  EXPECT_FALSE(ChooseFromMenu("Edit", "Start"));
  const auto listening = [view] {
    int tcp = 0;
    for (int i = 0; i < view->ActivityList()->count(); ++i)
      tcp += view->ActivityList()->item(i)->text().startsWith(QStringLiteral("Listening on TCP"));
    return tcp;
  };
  const auto lastActivity = [view] {
    std::string lines;
    for (int i = 0; i < view->ActivityList()->count(); ++i)
      lines += view->ActivityList()->item(i)->text().toStdString() + "\n";
    return lines;
  };
  ASSERT_TRUE(PumpUntil([&] { return listening() == 1; })) << lastActivity();
  // Stop, and at once Start again.
  ASSERT_TRUE(ChooseFromMenu("Edit", "Stop"));
  EXPECT_FALSE(CRPCView::ServerThreadRuns());
  EXPECT_TRUE(Enabled(CRPCView::kIdStart));
  ASSERT_TRUE(ChooseFromMenu("Edit", "Start"));
  EXPECT_TRUE(CRPCView::ServerThreadRuns());
  // The new thread listens where the old one did: the old one let go.
  ASSERT_TRUE(PumpUntil([&] { return listening() == 2; })) << lastActivity();
  // Closing the view stops the server.
  boxes.SetDefaultAnswer(platform::IDNO);
  view->Frame()->close();
  ASSERT_TRUE(PumpUntil([] { return !CRPCView::ServerThreadRuns(); }));
}

TEST_F(ServerViewTest, ServerCommandsShowOnlyForAServerView) {
  Start({Book("home.zq", {"Smith"})});
  // The actions are read straight from the router here, so the update that Enabled() makes by
  // itself is made by hand, and again once the server view has become the active one.
  app->Frame()->Router().UpdateAll();
  for (int id : {CRPCView::kIdStart, CRPCView::kIdStop, CRPCView::kIdViewAccounts})
    EXPECT_FALSE(app->Frame()->Router().Action(id)->isVisible()) << id;
  ASSERT_NE(NewServer(), nullptr);
  app->Frame()->Router().UpdateAll();
  for (int id : {CRPCView::kIdStart, CRPCView::kIdStop, CRPCView::kIdViewAccounts})
    EXPECT_TRUE(app->Frame()->Router().Action(id)->isVisible()) << id;
}

// Client 0 lists first, because file numbers mean something only within the list a client was last
// given. Later steps search, then close a book and see what each client's numbers still reach.
TEST_F(ServerViewTest, RequestsAnswerFromTheOpenBooks) {
  Start({Book("a.zq", {"Smith", "Jones"}), Book("b.zq", {"Brown", "Smithers", "Green"})});
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  auto link = LinkTo(view);

  // The last book enumerated comes first.
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.ListFiles(0); }), 2);
  // Taken while both books are open, in the order the client's list is expected to have.
  const std::vector<CCorvellaDoc*> books = Books();
  network::ServerBookInfo info;
  EXPECT_TRUE(
      Send<bool>(link, [&](network::ServerRequests& r) { return r.GetFileInfo(0, 0, info); }));
  EXPECT_EQ(info.title, platform::ui::ToAnsi(books[0]->Title()));
  EXPECT_EQ(info.recordCount,
            static_cast<std::int32_t>(books[0]->BookFile()->Store().RecordCount()));
  network::ServerBookFields fields;
  // The arguments are the client and then the file, so this asks for file 1, the second book, and
  // is compared with books[1] below.
  EXPECT_TRUE(
      Send<bool>(link, [&](network::ServerRequests& r) { return r.GetFileFields(0, 1, fields); }));
  EXPECT_EQ(fields.names[1], "First");
  EXPECT_EQ(fields.names[3], "Last");
  EXPECT_EQ(fields.flags[3], books[1]->BookFile()->Fields().defs[3].flags);

  // Numbers outside the list, and a client that never listed, are refused.
  for (auto [client, file] : {std::pair{0, -1}, {0, 2}, {0, 1 << 30}, {5, 0}}) {
    // With two books listed, 2 is one past the end. Client 5 is refused even for file 0, which
    // client 0 may use. The pair is copied into c and f because a C++17 lambda cannot capture
    // structured bindings directly.
    EXPECT_FALSE(Send<bool>(link,
                            [&, c = client, f = file](network::ServerRequests& r) {
                              return r.GetFileInfo(c, f, info);
                            }))
        << client << "," << file;
  }

  // A search: matches handed to the library's store; none, nothing stored.
  network::ServerSearchQuery query;
  query.clientNumber = 0;
  query.fileNumber = 0;
  query.fields[3] = 1;
  query.text = "smith";
  std::int32_t matches = -1;
  EXPECT_TRUE(Send<bool>(
      link, [&](network::ServerRequests& r) { return r.SearchRecords(query, matches); }));
  // Whichever book is file 0, it has a match: Smith in a.zq, Smithers in b.zq. The query is in
  // lower case, so the search has to ignore case to find either.
  EXPECT_GE(matches, 1);
  EXPECT_GT(qxserver::PendingResultBytes(0), 38u);
  // Emptied so that the zero expected after the next search cannot be spoiled by bytes from this
  // one.
  qxserver::ClearSearchResults();
  query.text = "nobody";
  // A search that finds nothing still succeeds, with matches set to 0; false is kept for a request
  // that is refused.
  EXPECT_TRUE(Send<bool>(
      link, [&](network::ServerRequests& r) { return r.SearchRecords(query, matches); }));
  EXPECT_EQ(matches, 0);
  EXPECT_EQ(qxserver::PendingResultBytes(0), 0u);

  // One client listing again leaves another's numbering alone; a book
  // closed since is never used.
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.ListFiles(1); }), 2);
  books[0]->OnCloseDocument();
  // Lets the closing finish before the books are listed again.
  QCoreApplication::processEvents();
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.ListFiles(1); }), 1);
  // Client 0 still holds its first list, in which file 0 is the book now closed. It is refused,
  // and must not slide on to the book that has become first for client 1.
  EXPECT_FALSE(
      Send<bool>(link, [&](network::ServerRequests& r) { return r.GetFileInfo(0, 0, info); }));
  query.text = "smith";
  EXPECT_FALSE(Send<bool>(
      link, [&](network::ServerRequests& r) { return r.SearchRecords(query, matches); }));
  // The other book keeps the number 1 it had in client 0's list, although client 1 now has a list
  // of one.
  EXPECT_TRUE(
      Send<bool>(link, [&](network::ServerRequests& r) { return r.GetFileInfo(0, 1, info); }));
  link->Detach();
}

TEST_F(ServerViewTest, AccountsGrowWithSessionsAndDeliveriesAndAreListed) {
  Start();
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  auto link = LinkTo(view);
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.RegisterClient("alice"); }),
            0);
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.RegisterClient("bob"); }), 1);
  EXPECT_EQ(Send<int>(link, [](network::ServerRequests& r) { return r.RegisterClient("alice"); }),
            0);
  platform::SetClockForTesting(platform::MakeLocalDateTime(1998, 2, 10, 9, 0));
  EXPECT_TRUE(Send<bool>(link, [](network::ServerRequests& r) { return r.RecordsSent(1, 3); }));
  EXPECT_FALSE(Send<bool>(link, [](network::ServerRequests& r) { return r.RecordsSent(2, 3); }));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  const network::ServerData& data = view->GetDocument()->Data();
  ASSERT_EQ(data.accounts.size(), 2u);
  EXPECT_EQ(data.accounts[1], (network::ServerAccount{"bob", 766, 10 + 59 + 730, 3}));
  link->Detach();

  // View Accounts: the rows in session order, all selected, closed by End.
  std::vector<std::vector<QString>> rows;
  std::vector<bool> selected;
  Qt::Alignment retrievedAlignment;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CRPCUsersDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    QTreeView* list = dialog->List();
    const QAbstractItemModel* model = list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
      std::vector<QString> row;
      for (int c = 0; c < 4; ++c) row.push_back(model->index(i, c).data().toString());
      rows.push_back(row);
      selected.push_back(list->selectionModel()->isRowSelected(i, {}));
    }
    if (model->rowCount() > 0)
      retrievedAlignment = model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("End")) QTest::mouseClick(button, Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseFromMenu("View", "View Accounts"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<QString>{"alice", "0", "", "1\\5\\98"}));
  EXPECT_EQ(rows[1], (std::vector<QString>{"bob", "3", "2\\10\\98", "1\\5\\98"}));
  EXPECT_EQ(selected, (std::vector<bool>{true, true}));
  EXPECT_TRUE(retrievedAlignment & Qt::AlignRight);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ServerViewTest, AHundredThousandAccountsListAtOnceWhileAClientCalls) {
  // A server file holding as many accounts as a server takes.
  network::ServerData crowd;
  crowd.accounts.reserve(network::kMaxAccounts);
  for (std::size_t i = 0; i < network::kMaxAccounts; ++i) {
    crowd.accounts.push_back(network::ServerAccount{"user" + std::to_string(i), 766,
                                                    i % 10 == 9 ? 766 + 365 * 29 : 0,
                                                    static_cast<std::int32_t>(i % 50)});
  }
  const QString path = dir.filePath(QStringLiteral("crowd.Net"));
  ASSERT_TRUE(network::SaveServerFile(path.toStdString(), crowd));
  Start({Book("family.zq", {"Smith"}), path});
  const QList<CRPCView*> views = app->Frame()->findChildren<CRPCView*>();
  ASSERT_EQ(views.size(), 1);
  CRPCView* view = views.front();
  app->Frame()->ActivateChild(view->Frame());
  ASSERT_TRUE(ChooseFromMenu("Edit", "Start"));
  const auto listening = [view] {
    for (int i = 0; i < view->ActivityList()->count(); ++i)
      if (view->ActivityList()->item(i)->text().startsWith(
              QStringLiteral("Listening on the local")))
        return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil(listening));

  // A client calls without a pause from before the dialog opens until it
  // has been looked at; each call gives up after 5 s, as a client would.
  std::atomic<bool> dialogOpen = false;
  std::atomic<bool> stop = false;
  std::atomic<int> callsWhileOpen = 0;
  auto client = std::async(std::launch::async, [&] {
    platform::rpc::RpcBinding binding;
    EXPECT_EQ(platform::rpc::RpcBindingFromStringBinding("ncalrpc:[QXRpc]", &binding), 0u);
    platform::rpc::RpcClient::Limits limits;
    limits.callMs = 5000;
    network::ServerRpcClient rpc(binding, limits);
    std::string failure;
    try {
      std::int32_t session = 0;
      rpc.RpcOpenSession(&session, "user99999", "pc");
      while (!stop) {
        const bool open = dialogOpen;
        if (rpc.RpcGetFileCount(session - 1) != 1) return std::string("wrong file count");
        if (open) ++callsWhileOpen;
      }
      // At the bound, a new user gets no session.
      std::int32_t other = 0;
      try {
        rpc.RpcOpenSession(&other, "newcomer", "pc");
        failure = "a new user got a session past the bound";
      } catch (const platform::rpc::RpcException&) {
      }
    } catch (const platform::rpc::RpcException& e) {
      failure = e.what();
    }
    return failure;
  });

  std::size_t rows = 0;
  bool firstSelected = false;
  bool lastSelected = false;
  QString lastRow;
  bool stayedOpen = false;
  // Looks at the dialog from a timer, as the dialog's own loop runs it (a
  // posted call would hold back the events posted while it runs).
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CRPCUsersDlg*>(QApplication::activeModalWidget());
    // Keys go to the list once it has the focus, as they do for the user.
    if (dialog == nullptr || !dialog->List()->hasFocus()) return;
    look.stop();
    dialogOpen = true;
    QTreeView* list = dialog->List();
    rows = static_cast<std::size_t>(list->model()->rowCount());
    firstSelected = list->selectionModel()->isRowSelected(0, {});
    lastSelected = list->selectionModel()->isRowSelected(static_cast<int>(rows) - 1, {});
    // The last row, gone to with the keyboard as the user would.
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    lastRow = list->currentIndex().data().toString() + QLatin1Char('|') +
              list->currentIndex().siblingAtColumn(2).data().toString();
    PumpUntil([&] { return callsWhileOpen >= 20; });
    stayedOpen = QApplication::activeModalWidget() == dialog;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("End")) QTest::mouseClick(button, Qt::LeftButton);
  });
  look.start();
  ASSERT_TRUE(ChooseFromMenu("View", "View Accounts"));
  stop = true;
  ASSERT_TRUE(PumpUntil(
      [&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const std::string failure = client.get();
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(stayedOpen);
  EXPECT_GE(callsWhileOpen, 20);
  EXPECT_EQ(rows, network::kMaxAccounts);
  EXPECT_TRUE(firstSelected);
  EXPECT_TRUE(lastSelected);
  EXPECT_EQ(lastRow, QStringLiteral("user99999|1\\5\\27"));
  EXPECT_EQ(view->GetDocument()->Data().accounts.size(), network::kMaxAccounts);
  EXPECT_TRUE(PumpUntil([&] {
    for (int i = 0; i < view->ActivityList()->count(); ++i)
      if (view->ActivityList()->item(i)->text().startsWith(
              QStringLiteral("Session refused for newcomer on pc")))
        return true;
    return false;
  }));
  boxes.SetDefaultAnswer(platform::IDNO);
}

TEST_F(ServerViewTest, ARequestWaitingOnAClosedViewReturns) {
  Start();
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ChooseFromMenu("Edit", "Start"));
  // The library's link as the view made it: a request on its way, then the
  // window closed before the request runs.
  std::shared_ptr<network::ServerViewLink> link = CRPCView::ServerLinkForTesting();
  ASSERT_NE(link, nullptr);
  // The thread may reach Send before or after the window closes. In both cases the request cannot
  // run, and Send has to return false.
  auto sent = std::async(std::launch::async, [&] {
    return link->Send([](network::ServerRequests& r) { r.ListFiles(0); });
  });
  view->Frame()->close();
  // Delivers the deferred deletions alone and leaves other posted events where they are, so the
  // closed window goes away without a queued request being run first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The limit turns a request that is never released into a failed check.
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(sent.get());
  EXPECT_FALSE(CRPCView::ServerThreadRuns());
}

// A day's stream of short sessions (open, list the books, search) against
// the running server: past the sessions the library keeps and the lines the
// activity list keeps, more sessions leave nothing behind in the heap.
TEST_F(ServerViewTest, AStreamOfShortSessionsLeavesNothingBehind) {
  Start({Book("a.zq", {"Smith", "Jones"})});
  CRPCView* view = NewServer();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ChooseFromMenu("Edit", "Start"));
  ASSERT_TRUE(PumpUntil([view] { return view->ActivityList()->count() >= 2; }));
  platform::rpc::RpcBinding binding;
  ASSERT_EQ(platform::rpc::RpcBindingFromStringBinding("ncalrpc:[QXRpc]", &binding), 0u);
  const auto sessions = [&](int count) {
    QEventLoop serving;
    bool ok = true;
    std::thread client([&] {
      // Sessions are not tied to connections: one carries them all.
      network::ServerRpcClient rpc(binding);
      for (int i = 0; i < count && ok; ++i) {
        std::int32_t session = 0;
        rpc.RpcOpenSession(&session, "ann", "pc1");
        network::ServerSearchRequest request;
        request.clientNumber = session - 1;
        request.SetText("smith");
        request.selection[3] = 1;
        ok = rpc.RpcGetFileCount(session - 1) == 1 && (rpc.RpcSearchRecords(&request), true) &&
             request.matches == 1;
      }
      platform::GetCommandBus().Post([&serving] { serving.quit(); });
    });
    // Each request waits for this thread, which serves them as they come.
    serving.exec();
    client.join();
    return ok;
  };
  // Past 256 sessions and 2,000 activity lines: what stays from here on is
  // what every session would add.
  ASSERT_TRUE(sessions(1050));
  QCoreApplication::processEvents();
  const std::size_t before = test_memory::HeapInUse();
  constexpr int kMore = 1000;
  ASSERT_TRUE(sessions(kMore));
  QCoreApplication::processEvents();
  const std::size_t after = test_memory::HeapInUse();
  const long long perSession =
      (static_cast<long long>(after) - static_cast<long long>(before)) / kMore;
  EXPECT_LT(perSession, 16) << after - before << " bytes after " << kMore << " sessions";
  EXPECT_EQ(view->GetDocument()->Data().accounts.size(), 1u);
  ASSERT_TRUE(ChooseFromMenu("Edit", "Stop"));
}

}  // namespace
