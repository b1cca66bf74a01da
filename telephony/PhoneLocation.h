#pragma once
// Where the user dials from: the location file's header and its nine chains
// of items, the number being dialed and the dialing rules that turn it into
// the string that is dialed.
//
// Threads: built, edited and saved on the user-interface thread; the
// remote-access worker may translate a number while the sheet is open, so
// nothing else changes the location then.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageBox.h"
#include "telephony/LocationFileHeader.h"

namespace telephony {

using ItemHandle = std::int32_t;

// One item of a chain. Its text lives in the item heap.
struct LocationItem {
  std::int32_t chain = 0;
  std::int32_t length = 0;
  ItemHandle next = 0;
  ItemHandle previous = 0;
};

// The file dialogs of the location: open (an existing file, or a new name
// that receives the default location) and save.
class LocationFileChooser {
 public:
  virtual ~LocationFileChooser() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseLocationFile(bool save,
                                                        const std::string& startDirectory) = 0;
};

// The dialing code of a country by its exact name, 0 when none.
using CountryCodeLookup = std::function<int(std::string_view countryName)>;

class CPhoneLocation {
 public:
  static constexpr int kSlotsPerBlock = 100;
  static constexpr std::size_t kInitialBlockData = 11600;
  // The default location's name and own area code.
  static constexpr std::string_view kDefaultLocationName = "My Location";
  static constexpr std::string_view kDefaultAreaCode = "212";

  // Reads the setting "Location File" and opens that file, asking the user
  // for one when it cannot be read (open = false builds an empty location).
  CPhoneLocation(platform::WindowHandle owner, LocationFileChooser* chooser, bool open = true);
  virtual ~CPhoneLocation();
  CPhoneLocation(const CPhoneLocation&) = delete;
  CPhoneLocation& operator=(const CPhoneLocation&) = delete;

  // --- The file ---------------------------------------------------------
  // Loads the location from path; when it cannot be read, shows the
  // location message (ask) and the file dialog. Always 1.
  int OpenLocationFile(const std::string& path, bool ask);
  // Builds the default location and writes it to the path.
  void CreateDefaultLocation();
  // The Save button: asks for a file and writes header and non-empty items.
  // 1 written, 2 cancelled, 0 when the file could not be written (reported).
  int Save();
  // The question at End: when modified, offers to save; clears the flag.
  void QuerySaveLocation(platform::WindowHandle page);
  // The file's bytes: header, then chains 0-8 head to tail (dropEmpty leaves
  // out items whose text is empty or begins with a zero byte).
  std::string FileBytes(bool dropEmpty) const;

  const std::string& Path() const { return path_; }
  // The file dialog was shown while opening (the sheet then opens at its
  // Phone Location page).
  bool AskedForFile() const { return askedForFile_; }
  bool Modified() const { return modified_ != 0; }
  void SetModified(bool on) { modified_ = on ? 1 : 0; }
  void SetOwner(platform::WindowHandle owner) { owner_ = owner; }

  LocationFileHeader& Header() { return header_; }
  const LocationFileHeader& Header() const { return header_; }

  // --- Items --------------------------------------------------------------
  ItemHandle ChainHead(int chain) const;
  // 0 when memory runs out.
  ItemHandle AllocItem(std::size_t n);
  LocationItem* GetItem(ItemHandle handle);
  const LocationItem* GetItem(ItemHandle handle) const;
  bool IsValidItem(ItemHandle handle) const;
  void FreeItem(ItemHandle handle);
  void FreeAllItems();
  // At most 255 characters, up to the first zero byte; empty for handle 0.
  std::string GetItemText(ItemHandle handle) const;
  // The stored bytes of an item.
  std::string_view ItemBytes(ItemHandle handle) const;
  // A new item holding text, linked at the tail or the head of its chain; 0
  // when memory runs out.
  ItemHandle AppendItem(int chain, std::string_view text);
  ItemHandle PrependItem(int chain, std::string_view text);
  // The texts of a chain from head to tail.
  std::vector<std::string> ChainTexts(int chain) const;

  // --- Dialing --------------------------------------------------------------
  int OwnAreaCode();
  std::string& Number() { return number_; }
  const std::string& Number() const { return number_; }
  int LongDistance() const { return longDistance_; }
  void SetCountryCodes(CountryCodeLookup lookup) { countryCodes_ = std::move(lookup); }
  // The dialing rules, applied to number in place.
  void TranslateNumber(std::string& number, std::string_view destinationCountry);

 private:
  struct Block;
  struct Slot;

  void BuildDefaultLocation();
  // Reads bytes that were read from path; an error keeps the file as it is
  // and uses the default location in memory.
  void LoadBytes(const std::string& bytes);
  bool WriteFile(const std::string& path, bool dropEmpty);
  void LinkAtTail(ItemHandle handle, int chain);
  void LinkAtHead(ItemHandle handle, int chain);
  ItemHandle TryBlock(std::size_t block, std::size_t n);
  Slot* SlotOf(ItemHandle handle) const;
  std::size_t SlotRoom(const Block& block, std::size_t slot) const;
  std::string HeadText(int chain) const;
  int CountryCode(std::string_view name) const;

  platform::WindowHandle owner_ = 0;
  LocationFileChooser* chooser_ = nullptr;
  std::string path_;
  std::string areaCodeText_;
  std::string number_;
  int longDistance_ = 0;
  LocationFileHeader header_;
  ItemHandle heads_[kChainCount] = {};
  int modified_ = 0;
  bool loaded_ = false;
  bool askedForFile_ = false;
  CountryCodeLookup countryCodes_;
  std::vector<std::unique_ptr<Block>> blocks_;
};

}  // namespace telephony
