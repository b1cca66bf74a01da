// The real program started with an object-server switch: there is no object
// server here, so it ends at once with a message instead of living on with
// no window.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/TestBooks.h"

namespace {

TEST(ServerSwitchTest, EndsAtOnceWithAMessageAndOpensNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString book = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(book.toStdString(), test_books::LastNameRecords({"Smith"})));
  const QByteArray before = [&] {
    QFile file(book);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  for (const char* flag : {"-Embedding", "/Automation", "--embedding"}) {
    SCOPED_TRACE(flag);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.remove(QStringLiteral("CORVELLA_E2E_REPORT"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(CORVELLA_EXECUTABLE), {book, QString::fromLatin1(flag)});
    if (!process.waitForFinished(15000)) {
      process.kill();
      process.waitForFinished();
      FAIL() << "the program did not end";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QString::fromLatin1(flag) +
                                QStringLiteral(": there is no object server in this program")))
        << errors.toStdString();
    // The book named beside the switch was neither opened nor saved.
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
  }
}

}  // namespace
