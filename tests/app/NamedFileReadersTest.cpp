// Every reader of a file that a user or a stored text names, pointed at a
// FIFO, a device and a folder: each refuses at once with its error for a
// file that cannot be read, instead of blocking on the open or reading
// without end. (A blocking reader hangs this test.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/FieldOrderFile.h"
#include "config/TextInput.h"
#include "network/ServerFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/RegularFile.h"
#include "postal/PostalDatabase.h"
#include "reports/PictureBlock.h"
#include "reports/ReportLibrary.h"
#include "scheduler/ScheduleFile.h"
#include "tests/support/TempDir.h"

namespace {

class NamedFileReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.File("pipe");
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    folder_ = dir_.File("folder");
    std::filesystem::create_directory(folder_);
  }

  test_files::TempDir dir_;
  std::string fifo_;
  std::string folder_;
  platform::RecordingMessageBoxService boxes_;
  platform::ScopedMessageBoxService scopedBoxes_{boxes_};
};

TEST_F(NamedFileReadersTest, EveryReaderRefusesAFifoADeviceAndAFolder) {
  struct Reader {
    const char* name;
    std::function<bool(const std::string&)> refuses;
  };
  const Reader readers[] = {
      {"regular-file helper",
       [](const std::string& p) {
         return platform::ReadRegularFile(p, 1 << 20).error == platform::FileReadError::NotRegular;
       }},
      {"settings, locations (whole file)",
       [](const std::string& p) { return !platform::ReadFileOrEmpty(p).has_value(); }},
      {"field order",
       [](const std::string& p) {
         config::FieldOrder order{};
         return !config::ReadFieldOrderFile(p, order);
       }},
      {"import text", [](const std::string& p) { return bool(config::TextInput().Open(p)); }},
      {"schedule",
       [](const std::string& p) {
         scheduler::CScheduleFile file;
         file.SetPath(p);
         return file.Load().status == scheduler::LoadStatus::Unreadable;
       }},
      {"server file", [](const std::string& p) { return !network::LoadServerFile(p).ok; }},
      {"picture",
       [](const std::string& p) {
         return reports::ReadPictureFile(p).error == reports::PictureReadError::CannotOpen;
       }},
      {"postal codes",
       [](const std::string& p) {
         postal::CPostalDatabase database;
         if (!database.Open(p)) return false;
         database.WaitForLoad();
         return database.GetLoadState() == postal::PostalLoadState::Failed;
       }},
  };
  for (const std::string& path : {fifo_, std::string("/dev/zero"), folder_}) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(reader.name) + " on " + path);
      EXPECT_TRUE(reader.refuses(path));
    }
  }
}

// A layout file that is a FIFO is neither listed nor opened.
TEST_F(NamedFileReadersTest, ALayoutThatIsAFifoIsNotOpened) {
  ASSERT_EQ(::mkfifo(dir_.File("pipe.rpt").c_str(), 0600), 0);
  const reports::ReportLibrary library(dir_.path().string());
  EXPECT_TRUE(library.List().empty());
  EXPECT_EQ(library.Load("pipe.rpt").error, reports::ReportLoadError::CannotOpen);
}

TEST(FileNamesTest, StoredTextsAndFileNamesCrossBothWays) {
  EXPECT_EQ(platform::FileNameOfStoredText("gr\xF6\xDF" "e.bmp"), "größe.bmp");
  EXPECT_EQ(platform::StoredTextOfFileName("größe.bmp"), "gr\xF6\xDF" "e.bmp");
  EXPECT_EQ(platform::StoredTextOfFileName("plain?.bmp"), "plain?.bmp");
  // No byte of the code page stands for these, nor for broken UTF-8.
  EXPECT_FALSE(platform::StoredTextOfFileName("日本.bmp"));
  EXPECT_FALSE(platform::StoredTextOfFileName("bad\xFF.bmp"));
}

TEST(RegularFileTest, ReadsAtMostWhatTheFormatAllows) {
  test_files::TempDir dir;
  const std::string path = dir.File("ten");
  ASSERT_TRUE(platform::WriteFileAtomically(path, "0123456789"));
  EXPECT_EQ(platform::ReadRegularFile(path, 10).bytes, "0123456789");
  EXPECT_EQ(platform::ReadRegularFile(path, 9).error, platform::FileReadError::TooLarge);
  EXPECT_EQ(platform::ReadRegularFileStart(path, 4).bytes, "0123");
  EXPECT_EQ(platform::ReadRegularFile(dir.File("none"), 10).error,
            platform::FileReadError::Missing);
}

}  // namespace
