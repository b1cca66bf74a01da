// The real program on the offscreen platform: a book on its command line is
// shown in the index and saved; the saved file shows the same rows when the
// program opens it again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/TestBooks.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  QStringList lines;
};

// Runs a copy of the program in dir (so that its settings file lands there)
// with one argument and returns its report.
ProgramRun RunProgram(const QTemporaryDir& dir, const QString& argument) {
  const QString program = dir.filePath(QStringLiteral("corvella"));
  if (!QFile::exists(program)) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVELLA_EXECUTABLE), program));
    // Installed beside the program, as the build and the package put it.
    EXPECT_TRUE(QFile::copy(qEnvironmentVariable("CORVELLA_SOURCE_DIR") +
                                QStringLiteral("/resources/data/Postal.Codes"),
                            dir.filePath(QStringLiteral("Postal.Codes"))));
  }
  const QString report = dir.filePath(QStringLiteral("report.txt"));
  QFile::remove(report);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  environment.insert(QStringLiteral("CORVELLA_E2E_REPORT"), report);
  process.setProcessEnvironment(environment);
  process.start(program, {argument});
  ProgramRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the program did not finish";
    return run;
  }
  run.exitCode = process.exitCode();
  QFile file(report);
  if (file.open(QIODevice::ReadOnly))
    run.lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return run;
}

ino_t InodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(EndToEndTest, ShowsTheBookAndSavesItWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString book = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(book.toStdString(),
                                    test_books::LastNameRecords({"Smith", "Jones", "Brown"})));
  const ino_t before = InodeOf(book);

  const ProgramRun first = RunProgram(dir, book);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.lines.size(), 4) << first.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(first.lines[0], QStringLiteral("book\t") + book);
  // The index keeps its rows in ascending order of its first column, Last.
  QStringList firstColumn;
  for (int i = 1; i < first.lines.size(); ++i)
    firstColumn.append(first.lines[i].split('\t').value(0));
  EXPECT_EQ(firstColumn, (QStringList{"Brown", "Jones", "Smith"}));
  // Saved through a new file renamed over the old one.
  EXPECT_NE(InodeOf(book), before);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("corvella.ini"))));

  const ProgramRun second = RunProgram(dir, book);
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.lines, first.lines);
}

}  // namespace
