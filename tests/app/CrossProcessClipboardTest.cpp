// Records copied in one running copy of the program paste into another: two
// processes on a real X server (Xvfb), whose clipboard, unlike the offscreen
// platform's, is the desktop's and crosses processes. The first copy keeps
// serving the clipboard while the second pastes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/support/TestBooks.h"

namespace {

constexpr int kWaitMs = 60000;

struct Contact {
  std::string first;
  std::string last;
  std::string stamp;  // field 27, Last Update
};

test_books::TestRecord RecordOf(const Contact& contact) {
  return {{1, contact.first}, {3, contact.last}, {27, contact.stamp}};
}

// The stored image of a contact: header and data.
std::string ImageOf(const Contact& contact) {
  return test_books::RecordImage(RecordOf(contact));
}

// A "Q73" book with the default fields, one record per contact.
void WriteBook(const QString& path, const std::vector<Contact>& contacts) {
  std::vector<test_books::TestRecord> records;
  for (const Contact& contact : contacts) records.push_back(RecordOf(contact));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), records));
}

QStringList LinesOf(const QByteArray& output) {
  return QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Stops a process that is still running when the test ends.
void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished();
  }
}

class CrossProcessClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(dir.isValid());
    // Xvfb picks a free display and writes its number to standard output.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(kWaitMs));
    while (!server.canReadLine()) {
      ASSERT_TRUE(server.waitForReadyRead(kWaitMs))
          << "Xvfb gave no display: " << server.readAllStandardError().toStdString();
    }
    display = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
  }
  void TearDown() override {
    Stop(copier);
    Stop(paster);
    Stop(server);
  }

  // A copy of the program on the X display, in the test's folder.
  void StartPeer(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(CLIPBOARD_PEER), arguments);
    ASSERT_TRUE(process.waitForStarted(kWaitMs));
  }

  QTemporaryDir dir;
  QProcess server;
  QString display;
  QProcess copier;
  QProcess paster;
};

TEST_F(CrossProcessClipboardTest, RecordsCopiedInOneCopyPasteIntoAnother) {
  const QString from = dir.filePath(QStringLiteral("from.zq"));
  const QString to = dir.filePath(QStringLiteral("to.zq"));
  const Contact baker{"Bea", "Baker", "03/04/98 - 09:10:11"};
  const Contact dunn{"Dee", "Dunn", "07/08/99 - 11:22:33"};
  WriteBook(from, {{"Ann", "Adams", "01/02/97 - 08:00:00"},
                   baker,
                   {"Cal", "Cole", "05/06/99 - 10:20:30"},
                   dunn});
  WriteBook(to, {{"Bob", "Brown", "02/02/96 - 12:00:00"}, {"Zed", "Zimmer", ""}});

  // The first copy puts Baker and Dunn (rows 1 and 3) on the clipboard and
  // keeps serving it.
  StartPeer(copier, {"copy", from, "1", "3"});
  while (!copier.canReadLine()) {
    ASSERT_TRUE(copier.waitForReadyRead(kWaitMs))
        << "the copying program ended: " << copier.readAllStandardError().toStdString();
  }
  ASSERT_EQ(copier.readLine().trimmed(), "copied\t2");

  // A second process pastes into its own book.
  StartPeer(paster, {"paste", to});
  ASSERT_TRUE(paster.waitForFinished(kWaitMs)) << "the pasting program did not finish";
  const QStringList pasted = LinesOf(paster.readAllStandardOutput());
  const QString pasterErrors = QString::fromLatin1(paster.readAllStandardError());
  EXPECT_EQ(paster.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(paster.exitCode(), 0) << pasterErrors.toStdString();

  const QStringList expected = {
      // The first record's text, one field a line.
      "text\tBea\\nBaker\\n03/04/98 - 09:10:11\\n",
      // The count, the zero bytes and both images whole.
      "block-bytes\t" + QString::number(104 + ImageOf(baker).size() + ImageOf(dunn).size()),
      // The rows take their places by the first column.
      "row\tBaker",
      "row\tBrown",
      "row\tDunn",
      "row\tZimmer",
      // The pasted records lead the chain, the last pasted first, and keep
      // their own stamps.
      "record\tDee\tDunn\t07/08/99 - 11:22:33",
      "record\tBea\tBaker\t03/04/98 - 09:10:11",
      "record\tZed\tZimmer\t",
      "record\tBob\tBrown\t02/02/96 - 12:00:00",
      // A pasted block is pasted once, in every copy of the program.
      "can-paste\t0",
  };
  EXPECT_EQ(pasted, expected) << pasted.join('\n').toStdString() << "\n"
                              << pasterErrors.toStdString();

  copier.write("quit\n");
  ASSERT_TRUE(copier.waitForFinished(kWaitMs));
  const QStringList copied = LinesOf(copier.readAllStandardOutput());
  EXPECT_EQ(copier.exitCode(), 0) << copier.readAllStandardError().toStdString();
  EXPECT_EQ(copied, QStringList{"holds-block\t0"}) << copied.join('\n').toStdString();
}

}  // namespace
