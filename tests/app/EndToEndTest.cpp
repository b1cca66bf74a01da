// The real program on the offscreen platform: a book on its command line is
// shown in the index and saved; the saved file shows the same rows when the
// program opens it again. Every question it asks on the way is answered with
// its default and reported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>

#include "tests/support/TestBooks.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  QStringList lines;   // the questions, the books and their rows
  QStringList postal;  // the file the postal codes came from, their country count
};

// Starts a program with one argument and the environment given (besides the
// offscreen platform and the report) and returns its report.
ProgramRun RunCorvella(const QString& program, const QString& argument, const QString& report,
                       const QProcessEnvironment& base) {
  QFile::remove(report);
  QProcess process;
  QProcessEnvironment environment = base;
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
  if (file.open(QIODevice::ReadOnly)) {
    for (const QString& line :
         QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line.startsWith(QStringLiteral("postal\t")))
        run.postal = line.split(QLatin1Char('\t')).mid(1);
      else
        run.lines.append(line);
    }
  }
  return run;
}

// Runs a copy of the program in dir (so that its settings file lands there)
// with one argument and returns its report.
ProgramRun RunProgram(const QTemporaryDir& dir, const QString& argument,
                      bool withPostalCodes = true) {
  const QString program = dir.filePath(QStringLiteral("corvella"));
  if (!QFile::exists(program)) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVELLA_EXECUTABLE), program));
    // Installed beside the program, as the build and the package put it.
    if (withPostalCodes) {
      EXPECT_TRUE(QFile::copy(qEnvironmentVariable("CORVELLA_SOURCE_DIR") +
                                  QStringLiteral("/resources/data/Postal.Codes"),
                              dir.filePath(QStringLiteral("Postal.Codes"))));
    }
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  return RunCorvella(program, argument, dir.filePath(QStringLiteral("report.txt")), environment);
}

ino_t InodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray BytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A book of n records whose last names are "Name00000", "Name00001", ...;
// notes of notesLength bytes make it as large as wanted.
std::vector<test_books::TestRecord> NumberedRecords(int n, std::size_t notesLength) {
  std::vector<test_books::TestRecord> records;
  for (int i = 0; i < n; ++i) {
    const QString last = QStringLiteral("Name%1").arg(i, 5, 10, QLatin1Char('0'));
    records.push_back({{3, last.toStdString()}, {28, std::string(notesLength, 'n')}});
  }
  return records;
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
  // The settings follow XDG_CONFIG_HOME (here the test's folder).
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Corvella/Corvella.ini"))));

  const ProgramRun second = RunProgram(dir, book);
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.lines, first.lines);
}

TEST(EndToEndTest, AnswersEveryQuestionWithItsDefaultAndSavesOnlyWhatOpened) {
  struct Case {
    const char* name;
    std::string bytes;     // the file named on the command line
    bool withPostalCodes;  // beside the program
    // The questions in the order asked, each as caption, text and answer.
    std::vector<std::array<QString, 3>> questions;
    QString bookLineEnd;  // after "book\t<path>"
    int rows;
    bool saved;
  };
  const QString cannotLocate = QStringLiteral(
      "Cannot locate 'Postal.Codes' files in default directory\\nBrowse to the directory well it "
      "lives.");
  const Case cases[] = {
      {"a book of more than 1,000,000 bytes: the index is bypassed",
       test_books::BookBytes(NumberedRecords(1500, 800)),
       true,
       {{QStringLiteral("Open"), QStringLiteral("*is large bypassing*"), QStringLiteral("Yes")}},
       QString(),
       0,
       true},
      {"the postal codes missing: their browse prompt and file dialog",
       test_books::BookBytes(NumberedRecords(3, 0)),
       false,
       {{QStringLiteral("Corvella"), cannotLocate, QStringLiteral("OK")},
        {QStringLiteral("open file dialog"), QStringLiteral("*Postal Codes*"),
         QStringLiteral("Cancel")}},
       QString(),
       3,
       true},
      {"a file that is no book is reported and left alone",
       std::string(4000, 'x'),
       true,
       {{QStringLiteral("Error"), QStringLiteral("Invalid file format being opened."),
         QStringLiteral("OK")}},
       QStringLiteral("\tnot opened"),
       0,
       false},
      {"every row the loader read is in the report",
       test_books::BookBytes(NumberedRecords(3000, 0)),
       true,
       {},
       QString(),
       3000,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("home.zq"));
    ASSERT_TRUE(test_books::WriteFileBytes(book.toStdString(), c.bytes));
    const ino_t before = InodeOf(book);

    const ProgramRun run = RunProgram(dir, book, c.withPostalCodes);
    ASSERT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    QStringList questions, rows;
    QString bookLine;
    for (const QString& line : run.lines) {
      if (line.startsWith(QStringLiteral("question\t")))
        questions << line;
      else if (line.startsWith(QStringLiteral("book\t")))
        bookLine = line;
      else
        rows << line;
    }
    ASSERT_EQ(questions.size(), static_cast<qsizetype>(c.questions.size()))
        << questions.join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
      const QStringList fields = questions[static_cast<qsizetype>(i)].split(QLatin1Char('\t'));
      ASSERT_EQ(fields.size(), 4);
      EXPECT_EQ(fields[1].toStdString(), c.questions[i][0].toStdString());
      EXPECT_TRUE(QRegularExpression::fromWildcard(c.questions[i][1], Qt::CaseSensitive,
                                                   QRegularExpression::UnanchoredWildcardConversion)
                      .match(fields[2])
                      .hasMatch())
          << fields[2].toStdString();
      EXPECT_EQ(fields[3].toStdString(), c.questions[i][2].toStdString());
    }
    EXPECT_EQ(bookLine.toStdString(),
              (QStringLiteral("book\t") + book + c.bookLineEnd).toStdString());
    EXPECT_EQ(rows.size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(rows.back().split('\t').value(0).toStdString(),
                QStringLiteral("Name%1").arg(c.rows - 1, 5, 10, QLatin1Char('0')).toStdString());
    }
    // A saved book is written anew with every record (an image may come out
    // a few bytes shorter); a book that did not open is never written.
    EXPECT_EQ(InodeOf(book) != before, c.saved);
    if (c.saved) {
      EXPECT_GT(BytesOf(book).size(), static_cast<qsizetype>(c.bytes.size() * 95 / 100));
    } else {
      EXPECT_EQ(BytesOf(book).toStdString(), c.bytes);
    }
  }
}

// The installed tree, as `cmake --install` lays it out in a fresh prefix,
// starts on its own: its shipped postal codes are found under share/corvella
// while the data directory (the folder of the book opened) has none, its
// settings go to the user's settings folder, starting from a settings file
// beside the program, and nothing is written into the program's folder.
TEST(EndToEndTest, InstalledTreeStartsFindsItsDataAndKeepsSettingsInTheUsersFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString prefix = dir.filePath(QStringLiteral("prefix"));
  QProcess install;
  install.start(QStringLiteral(CORVELLA_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(CORVELLA_BUILD_DIR),
                 QStringLiteral("--prefix"), prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  for (const char* installed :
       {"bin/corvella", "lib/libQXServer.so", "share/corvella/Postal.Codes",
        "share/corvella/Sample.ZQ", "share/applications/corvella.desktop",
        "share/mime/packages/corvella.xml", "share/icons/hicolor/scalable/apps/corvella.svg"})
    EXPECT_TRUE(QFile::exists(prefix + QLatin1Char('/') + QLatin1String(installed))) << installed;

  // A portable copy's settings beside the program give the starting values;
  // then the program's folder becomes read-only, as an installed one is.
  const QString bin = prefix + QStringLiteral("/bin");
  {
    QFile beside(bin + QStringLiteral("/corvella.ini"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("[Corvella]\nLast Search=Portable\n");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0555), 0);
  const QStringList before = QDir(bin).entryList(QDir::Files);

  // The sample book, copied into a folder of books without postal codes.
  const QString books = dir.filePath(QStringLiteral("books"));
  ASSERT_TRUE(QDir().mkpath(books));
  const QString sample = books + QStringLiteral("/Sample.ZQ");
  ASSERT_TRUE(QFile::copy(prefix + QStringLiteral("/share/corvella/Sample.ZQ"), sample));
  QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString config = dir.filePath(QStringLiteral("config"));
  environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
  const ProgramRun run = RunCorvella(bin + QStringLiteral("/corvella"), sample,
                                     dir.filePath(QStringLiteral("report.txt")), environment);
  ::chmod(QFile::encodeName(bin).constData(), 0755);
  ASSERT_EQ(run.exitCode, 0);

  // The sample book: twelve fictitious contacts.
  ASSERT_FALSE(run.lines.isEmpty());
  EXPECT_EQ(run.lines[0], QStringLiteral("book\t") + sample);
  EXPECT_EQ(run.lines.size(), 13);
  ASSERT_EQ(run.postal.size(), 2);
  EXPECT_EQ(QFileInfo(run.postal[0]).canonicalFilePath(),
            QFileInfo(prefix + QStringLiteral("/share/corvella/Postal.Codes")).canonicalFilePath());
  EXPECT_GT(run.postal[1].toInt(), 200);

  QFile settings(config + QStringLiteral("/Corvella/Corvella.ini"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(settings.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Last Search=Portable")));
  EXPECT_TRUE(text.contains(QStringLiteral("Data Directory=") + books));
  EXPECT_TRUE(text.contains(QStringLiteral("Last Window Position=")));
  EXPECT_TRUE(text.contains(QStringLiteral("[Recent File List]")));
  EXPECT_TRUE(text.contains(sample));
  EXPECT_EQ(QDir(bin).entryList(QDir::Files), before);
}

}  // namespace
