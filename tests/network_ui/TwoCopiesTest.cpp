// Two copies share books over loopback: the real program serves a book from
// its server view (started as its Edit menu starts it), and this copy's
// network import page finds it by name, lists its books, searches one and
// imports what it found, driven with the mouse and keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <future>

#include "common/Settings.h"
#include "config/ui/ConfigImportPage.h"
#include "network/ServerFile.h"
#include "network/ServerRpcClient.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/services/RpcException.h"
#include "platform/ui/QtCommandBus.h"
#include "resources/StringTable.h"
#include "tests/config_ui/TestConfigBooks.h"
#include "tests/support/FreePort.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using test_qt::PumpUntil;

// The click goes to the viewport because visualItemRect gives viewport coordinates. The row must
// already exist, as item(row) is null for one that doesn't.
void ClickItem(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

class TwoCopiesTest : public ::testing::Test {
 protected:
  // The scopes take references to bus and boxes. They are declared last, so they end first, while
  // both objects are still alive.
  TwoCopiesTest() : busScope_(bus), boxScope_(boxes) {
    books.active = &view;
    books.open = {&view};
  }
  // Workers are joined before any member is destroyed, since a running one could still use the
  // view or post to the bus. Waiting after the kill means the process has ended before dir,
  // declared ahead of it and so destroyed later, removes the folder it runs from.
  ~TwoCopiesTest() override {
    view.book.Workers().StopAndJoinAll();
    if (server.state() != QProcess::NotRunning) {
      server.kill();
      server.waitForFinished();
    }
  }

  // The serving copy: the program in a folder of its own with the postal
  // codes beside it, a server file and a book on its command line; its
  // settings hold the port and what `settings` adds.
  void StartServer(int port, const QString& settings = {}) {
    const QString program = dir.filePath(QStringLiteral("corvella"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVELLA_EXECUTABLE), program));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CORVELLA_SOURCE_DIR") +
                                QStringLiteral("/resources/data/Postal.Codes"),
                            dir.filePath(QStringLiteral("Postal.Codes"))));
    const QString config = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/Corvella")));
    {
      QFile ini(config + QStringLiteral("/Corvella/Corvella.ini"));
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
      ini.write(
          QStringLiteral("[Corvella]\nServer Port=%1\n%2").arg(port).arg(settings).toLatin1());
    }
    const std::string serverFile = dir.filePath(QStringLiteral("shared.Net")).toStdString();
    ASSERT_TRUE(network::SaveServerFile(serverFile, network::ServerData{}));
    const QString book = dir.filePath(QStringLiteral("family.zq"));
    ASSERT_TRUE(test_books::WriteBook(
        book.toStdString(),
        {{{1, "Ann"}, {3, "Smith"}}, {{1, "Bob"}, {3, "Jones"}}, {{1, "Cy"}, {3, "Smythe"}}}));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVELLA_E2E_SERVE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(program, {book + QLatin1Char('|') + QString::fromStdString(serverFile)});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(WaitForServerLine(QStringLiteral("Listening on ")))
        << served.join(QLatin1Char('\n')).toStdString();
  }
  // Reads the serving copy's activity lines until one begins with text.
  bool WaitForServerLine(const QString& text, int timeoutMs = 20000) {
    return PumpUntil([&] {
             while (server.canReadLine())
               served.append(QString::fromLocal8Bit(server.readLine()).trimmed());
             for (const QString& line : served)
               if (line.startsWith(text)) return true;
             return server.state() == QProcess::NotRunning;
           }, timeoutMs) &&
           server.state() == QProcess::Running;
  }

  // A client of the serving copy over TCP, as another program would be.
  static network::ServerRpcClient ClientOf(const std::string& host, int port) {
    platform::rpc::RpcBinding binding;
    EXPECT_EQ(platform::rpc::RpcBindingFromStringBinding("ncacn_np:" + host + "[\\\\pipe\\QXRpc]",
                                                         &binding),
              0u);
    binding.tcpPort = static_cast<std::uint16_t>(port);
    return network::ServerRpcClient(binding);
  }

  QTemporaryDir dir;
  QProcess server;
  QStringList served;
  platform::ui::QtCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  config_test::TestBookView view;
  config_test::TestConfigBooks books;

 private:
  platform::ScopedCommandBus busScope_;
  platform::ScopedMessageBoxService boxScope_;
};

TEST_F(TwoCopiesTest, ACopyFindsTheServerByNameSearchesItsBookAndImports) {
  const int port = test_net::FreePort();
  ASSERT_NE(port, 0);
  ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()).constData(), 1);
  // The server takes its port from the ini file written by StartServer and this process from its
  // own settings; the two must agree.
  CSettings().PutInt(StringId::kSettingsSection, StringId::kServerPort, port);
  // A failed ASSERT inside StartServer only returns from that function; this wrapper ends the test
  // too.
  ASSERT_NO_FATAL_FAILURE(StartServer(port));

  config::ui::CConfigImportPage page(books);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  // Over whatever name the settings file had kept.
  page.ServerEdit()->setFocus();
  QTest::keyClick(page.ServerEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(page.ServerEdit(), QStringLiteral("localhost"));
  QTest::mouseClick(page.FindButton(), Qt::LeftButton);
  // A message box ends the wait as well, so a failed search for the server is reported at once
  // with the box's text.
  ASSERT_TRUE(PumpUntil([&] { return page.FilesList()->count() == 1 || boxes.Count() > 0; }));
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  EXPECT_EQ(page.FilesList()->item(0)->text(), QStringLiteral("3\tfamily.zq"));

  ClickItem(page.FilesList(), 0);
  // Fields arrive after the click, and item(3) would be null before the list is filled.
  ASSERT_TRUE(PumpUntil([&] { return page.FieldsList()->count() == 30; }));
  EXPECT_EQ(page.FieldsList()->item(3)->text(), QStringLiteral("Last"));
  ASSERT_TRUE(PumpUntil([&] { return page.SearchButton()->isEnabled(); }));
  QTest::keyClicks(page.SearchEdit(), QStringLiteral("Sm"));
  QTest::mouseClick(page.SearchButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] {
    // Two rows alone are not enough: a worker may still be finishing after the second one is
    // added.
    return (view.window.rows.size() == 2 && view.book.Workers().RunningCount() == 0) ||
           boxes.Count() > 0;
  }));
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  std::vector<std::string> rows = view.window.RowTexts();
  // Sorting keeps the comparison independent of the order in which rows were added.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Smith", "Smythe"}));
  EXPECT_TRUE(view.window.modified);

  // The serving copy saw the session and is still serving.
  EXPECT_TRUE(WaitForServerLine(QStringLiteral("Session opened for ")))
      << served.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(server.state(), QProcess::Running);
}

}  // namespace

namespace {

TEST_F(TwoCopiesTest, EveryActivityLineIsWrittenAfterTheListDropsItsOldest) {
  const int port = test_net::FreePort();
  ASSERT_NE(port, 0);
  ASSERT_NO_FATAL_FAILURE(StartServer(port));
  // Each session adds a line; the list keeps 2,000, so the later ones each
  // push out the oldest.
  // From a thread of its own, while this one reads what the copy writes.
  constexpr int kSessions = 2100;
  auto sessions = std::async(std::launch::async, [port] {
    network::ServerRpcClient client = ClientOf("127.0.0.1", port);
    for (int i = 0; i < kSessions; ++i) {
      std::int32_t session = 0;
      client.RpcOpenSession(&session, "walker", "pc" + std::to_string(i));
    }
  });
  // Thousands of calls: a slow or loaded machine takes its time.
  ASSERT_TRUE(WaitForServerLine(
      QStringLiteral("Session opened for walker on pc%1").arg(kSessions - 1), 180000))
      << served.size() << " lines";
  sessions.get();
  int sessionLines = 0;
  for (const QString& line : served)
    sessionLines += line.startsWith(QStringLiteral("Session opened for walker"));
  EXPECT_EQ(sessionLines, kSessions);
}

}  // namespace

namespace {

TEST_F(TwoCopiesTest, TheServerListensWhereItsSettingSaysAndNamesItsClients) {
  const int port = test_net::FreePort();
  ASSERT_NE(port, 0);
  ASSERT_NO_FATAL_FAILURE(StartServer(port, QStringLiteral("Server Listen Address=127.0.0.1\n")));
  ASSERT_TRUE(WaitForServerLine(QStringLiteral("Listening on TCP port %1 at 127.0.0.1").arg(port)))
      << served.join(QLatin1Char('\n')).toStdString();
  const auto open = [port](const std::string& host) {
    return std::async(std::launch::async, [port, host] {
      platform::rpc::RpcBinding binding;
      binding.protseq = platform::rpc::kProtseqNamedPipe;
      binding.networkAddress = host;
      binding.endpoint = "\\\\pipe\\QXRpc";
      binding.tcpPort = static_cast<std::uint16_t>(port);
      network::ServerRpcClient client(binding);
      std::int32_t session = 0;
      try {
        client.RpcOpenSession(&session, "ann", "desk");
      } catch (const platform::rpc::RpcException&) {
        return false;
      }
      return session != 0;
    });
  };
  auto v4 = open("127.0.0.1");
  ASSERT_TRUE(WaitForServerLine(QStringLiteral("Session opened for ann on desk from 127.0.0.1")))
      << served.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(v4.get());
  // The other loopback, like any other interface, is not listened on.
  auto v6 = open("::1");
  ASSERT_TRUE(
      PumpUntil([&] { return v6.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_FALSE(v6.get());
}

}  // namespace
