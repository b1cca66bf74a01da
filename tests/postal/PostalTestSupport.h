#pragma once
// Small tables built by hand, loaded into a database the way the program
// loads them (written to a file, then read by the loader thread), and a
// message-box recorder installed for the length of a test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/RecordingMessageBoxService.h"
#include "postal/PostalDatabase.h"
#include "postal/PostalFile.h"
#include "tests/support/TempDir.h"

namespace postal_test {

using namespace postal;

using test_files::TempDir;

inline PostalState MakeState(const std::string& name, const std::string& abbreviation,
                             std::vector<PostalCity> cities = {}) {
  PostalState state;
  SetFixedText(state.name, name);
  SetFixedText(state.abbreviation, abbreviation);
  state.cities = std::move(cities);
  return state;
}

inline PostalCountry MakeCountry(const std::string& name, std::int16_t dialingCode,
                                 std::vector<PostalState> states,
                                 std::vector<AreaCodeZone> zones = {}) {
  PostalCountry country;
  SetFixedText(country.name, name);
  country.dialingCode = dialingCode;
  country.states = std::move(states);
  country.zones = std::move(zones);
  return country;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Records every message box; boxes answer with the first button unless told.
class PostalTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetMessageBoxService(&boxes); }
  void TearDown() override { platform::SetMessageBoxService(nullptr); }

  // Writes the table as "Postal.Codes" in the scratch folder and loads it.
  void Load(CPostalDatabase& database, const PostalTable& table) {
    const std::string path = dir.File(kPostalFileName);
    WriteBytes(path, WritePostalFile(table));
    ASSERT_TRUE(database.Open(path));
    database.WaitForLoad();
    ASSERT_EQ(database.GetLoadState(), PostalLoadState::Loaded);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes()) texts.push_back(box.text);
    return texts;
  }

  TempDir dir;
  platform::RecordingMessageBoxService boxes;
};

}  // namespace postal_test
