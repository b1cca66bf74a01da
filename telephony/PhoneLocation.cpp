#include "telephony/PhoneLocation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "platform/LittleEndian.h"
#include "resources/StringTable.h"
#include "telephony/LocationFile.h"

namespace telephony {

namespace {

// Message boxes owned by the main window.
constexpr platform::WindowHandle kMainWindow = 1;
constexpr const char* kLocationCaption = "Location File";
constexpr const char* kNeedLocationText =
    "You need to identify the location you are working from.\nThis means either using a "
    "preconfigured location file (*.loc) or\nIdentifying your area code and your dialing "
    "options, then saving it\na new location file ('your location'.location).";

// True for whatever stat finds, a directory included; an empty path counts as missing.
bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// A freed slot keeps everUsed and offset, so its bytes can be given to a later item and still
// bound the room of the slots around it. offset means nothing until everUsed is set.
struct CPhoneLocation::Slot {
  bool inUse = false;
  bool everUsed = false;
  std::size_t offset = 0;  // of the item's 16-byte header in the data area
  LocationItem item;
};

// data holds each item as 16 header bytes followed by its text; the initial 11600 bytes fit 100
// items of 100 text bytes. used is the end of the space handed out so far and does not shrink when
// items are freed.
struct CPhoneLocation::Block {
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kInitialBlockData, 0);
  int freeSlots = kSlotsPerBlock;
  std::size_t used = 0;
  Slot slots[kSlotsPerBlock];
};

CPhoneLocation::CPhoneLocation(platform::WindowHandle owner, LocationFileChooser* chooser,
                               bool open)
    : owner_(owner), chooser_(chooser) {
  if (!open) return;
  CSettings settings;
  std::string path;
  settings.GetString(StringId::kSettingsSection, StringId::kLocationFile, path);
  OpenLocationFile(platform::FileNameOfStoredText(path), true);
}

CPhoneLocation::~CPhoneLocation() = default;

// --- The file ---------------------------------------------------------------

int CPhoneLocation::OpenLocationFile(const std::string& path, bool ask) {
  std::optional<std::string> bytes;
  if (FileExists(path)) bytes = platform::ReadFileOrEmpty(path);
  if (bytes) {
    path_ = path;
    LoadBytes(*bytes);
    return 1;
  }
  if (ask) {
    platform::ShowMessageBox(kMainWindow, kNeedLocationText, kLocationCaption,
                             platform::MessageIcon::Error);
  }
  askedForFile_ = true;
  std::optional<std::string> chosen;
  if (chooser_ != nullptr)
    chosen = chooser_->ChooseLocationFile(false, CSettings().GetDataDirectory());
  if (chosen && !chosen->empty()) {
    path_ = *chosen;
    if (const std::optional<std::string> stored = platform::StoredTextOfFileName(path_))
      CSettings().PutString(StringId::kSettingsSection, StringId::kLocationFile, *stored);
    std::optional<std::string> chosenBytes = std::string();
    if (FileExists(path_)) chosenBytes = platform::ReadFileOrEmpty(path_);
    if (chosenBytes) {
      LoadBytes(*chosenBytes);
    } else {
      // It exists but cannot be read: never replaced by the default.
      FreeAllItems();
      BuildDefaultLocation();
      platform::ShowMessageBox(owner_, "Error reading location file " + path_ + ".",
                               kLocationCaption, platform::MessageIcon::Error);
    }
    loaded_ = true;
    return 1;
  }
  if (!loaded_) {
    if (!path.empty()) path_ = path;
    BuildDefaultLocation();
    // Only a file that is not there receives the default; one that exists
    // but could not be read stays as the user has it.
    if (!path_.empty() && !FileExists(path_)) WriteFile(path_, false);
    loaded_ = true;
  }
  return 1;
}

// Replaces header and items as a whole. Items are freed first, so handles from before the call
// must not be used afterwards.
void CPhoneLocation::LoadBytes(const std::string& bytes) {
  FreeAllItems();
  loaded_ = true;
  if (bytes.empty()) {
    CreateDefaultLocation();
    return;
  }
  LocationFileContents contents = ParseLocationFile(bytes);
  if (contents.error == LocationReadError::None) {
    header_ = contents.header;
    bool allocated = true;
    for (const LocationFileItem& item : contents.items) {
      // Appending in file order restores each chain's order, so links stored in the file are not
      // needed. 0 means no memory or a chain number out of range; either one drops the whole
      // file's content for the default.
      if (AppendItem(item.chain, item.text) == 0) {
        allocated = false;
        break;
      }
    }
    if (allocated) return;
  }
  FreeAllItems();
  BuildDefaultLocation();
  std::string text = "Error reading location file " + path_ + ".";
  // A failed append leaves contents.error at None, so the message then carries no reason line.
  if (contents.error != LocationReadError::None) {
    text += "\n";
    text += LocationReadErrorText(contents.error);
  }
  text += "\nThe default location is used; the file is left as it is.";
  platform::ShowMessageBox(owner_, text, kLocationCaption, platform::MessageIcon::Error);
}

void CPhoneLocation::BuildDefaultLocation() {
  FreeAllItems();
  header_ = LocationFileHeader();
  header_.SetMagic();
  header_.SetName(kDefaultLocationName);
  header_.SetUseTelephony(1);
  header_.SetFastDialing(1);
  header_.SetWaitSeconds(10);
  header_.SetToneDialing(1);
  header_.SetComPort(0);
  header_.SetLogCalls(1);
  header_.SetSelected(kChainCountry, 204);
  // The length is given because a view made from the literal alone would be empty. These one-byte
  // items read as empty text through GetItemText, and FileBytes leaves them out when dropEmpty is
  // set.
  const std::string_view zero("\0", 1);
  AppendItem(kChainCountry, "USA");
  AppendItem(kChainAreaCode, kDefaultAreaCode);
  AppendItem(kChainLocalExchanges, zero);
  AppendItem(kChainCardNumber, zero);
  AppendItem(kChainCardAccess, zero);
  AppendItem(kChainInternational, "01");
  AppendItem(kChainOutsideLine, zero);
  AppendItem(kChainCarrier, zero);
  AppendItem(kChainLongDistance, "1");
}

void CPhoneLocation::CreateDefaultLocation() {
  BuildDefaultLocation();
  // dropEmpty is false here, so the file also gets the placeholder items that hold a single zero
  // byte.
  if (!path_.empty()) WriteFile(path_, false);
}

// Each item becomes four 32-bit numbers (chain, text length, next, previous) and its text, so
// "212" takes 16 + 3 = 19 bytes. The links are written as the handles of this heap.
std::string CPhoneLocation::FileBytes(bool dropEmpty) const {
  const auto& head = header_.Bytes();
  std::string bytes(head.begin(), head.end());
  for (int chain = 0; chain < kChainCount; ++chain) {
    for (ItemHandle h = heads_[chain]; h != 0;) {
      const LocationItem* item = GetItem(h);
      if (item == nullptr) break;
      const std::string_view text = ItemBytes(h);
      if (!dropEmpty || (!text.empty() && text[0] != '\0')) {
        std::uint8_t itemHeader[16];
        platform::StoreI32(itemHeader, item->chain);
        platform::StoreI32(itemHeader + 4, static_cast<std::int32_t>(text.size()));
        platform::StoreI32(itemHeader + 8, item->next);
        platform::StoreI32(itemHeader + 12, item->previous);
        bytes.append(reinterpret_cast<const char*>(itemHeader), sizeof itemHeader);
        bytes.append(text);
      }
      h = item->next;
    }
  }
  return bytes;
}

bool CPhoneLocation::WriteFile(const std::string& path, bool dropEmpty) {
  std::string error;
  if (platform::WriteFileAtomically(path, FileBytes(dropEmpty), &error)) return true;
  platform::ShowMessageBox(owner_, "Error writing location file " + path + ".\n" + error,
                           kLocationCaption, platform::MessageIcon::Error);
  return false;
}

int CPhoneLocation::Save() {
  if (chooser_ == nullptr) return 2;
  const std::optional<std::string> chosen =
      chooser_->ChooseLocationFile(true, CSettings().GetDataDirectory());
  if (!chosen || chosen->empty()) return 2;
  // The new path is kept even when writing fails; modified_ then stays set, as it is cleared only
  // after a successful write.
  path_ = *chosen;
  if (!WriteFile(path_, true)) return 0;
  modified_ = 0;
  return 1;
}

void CPhoneLocation::QuerySaveLocation(platform::WindowHandle page) {
  if (modified_ != 0) {
    const int answer = platform::ShowMessageBox(
        page, "Location has been modified\nDo you want to save the changes befor existing ?",
        "Location Modified", platform::MessageIcon::Error, platform::MessageButtons::YesNo);
    if (answer == platform::IDYES) Save();
  }
  // Cleared for No as well, so the same changes are not asked about twice.
  modified_ = 0;
}

// --- Items --------------------------------------------------------------------

CPhoneLocation::Slot* CPhoneLocation::SlotOf(ItemHandle handle) const {
  if (handle <= 0) return nullptr;
  const auto index = static_cast<std::size_t>(handle - 1);
  const std::size_t block = index / kSlotsPerBlock;
  if (block >= blocks_.size()) return nullptr;
  Slot* slot = &blocks_[block]->slots[index % kSlotsPerBlock];
  return slot->inUse ? slot : nullptr;
}

// Room is measured from neighbouring offsets, not from the old item's length, so a short item does
// not shrink the slot for good. With slots at offsets 0 and 26, slot 0 has 26 - 0 - 16 = 10 text
// bytes.
std::size_t CPhoneLocation::SlotRoom(const Block& block, std::size_t slot) const {
  // From the old item's start to the next item, or to the end of the used
  // bytes, less the item header.
  const std::size_t start = block.slots[slot].offset;
  std::size_t end = block.used;
  for (const Slot& other : block.slots) {
    if (other.everUsed && other.offset > start) end = std::min(end, other.offset);
  }
  return end - start >= 16 ? end - start - 16 : 0;
}

ItemHandle CPhoneLocation::TryBlock(std::size_t b, std::size_t n) {
  Block& block = *blocks_[b];
  if (block.freeSlots == 0) return 0;
  for (std::size_t s = 0; s < kSlotsPerBlock; ++s) {
    Slot& slot = block.slots[s];
    if (slot.inUse) continue;
    // The last slot takes fresh space even when reused. While it is free, a block can therefore
    // hold an item of whatever length, though the other free slots are too small.
    const bool newSpace = !slot.everUsed || s == kSlotsPerBlock - 1;
    if (!newSpace && SlotRoom(block, s) < n) continue;
    if (newSpace) {
      const std::size_t needed = block.used + n + 16;
      // Growing comes before the slot is touched, so a bad_alloc thrown here leaves the block as
      // it was. It can also move the data, which ends views obtained from ItemBytes; the 160 extra
      // bytes save some later moves.
      if (needed > block.data.size()) block.data.resize(needed + 160, 0);
      slot.offset = block.used;
      block.used = needed;
    }
    slot.inUse = true;
    slot.everUsed = true;
    slot.item = LocationItem{};
    slot.item.length = static_cast<std::int32_t>(n);
    --block.freeSlots;
    return static_cast<ItemHandle>(s + kSlotsPerBlock * b + 1);
  }
  return 0;
}

// Tries the newest block first. A fresh block cannot refuse, since its first slot has never been
// used and takes new space. The item comes back unlinked, with its text bytes not yet set.
ItemHandle CPhoneLocation::AllocItem(std::size_t n) {
  try {
    for (std::size_t b = blocks_.size(); b-- > 0;) {
      if (const ItemHandle h = TryBlock(b, n)) return h;
    }
    blocks_.push_back(std::make_unique<Block>());
    return TryBlock(blocks_.size() - 1, n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

LocationItem* CPhoneLocation::GetItem(ItemHandle handle) {
  Slot* slot = SlotOf(handle);
  return slot ? &slot->item : nullptr;
}

const LocationItem* CPhoneLocation::GetItem(ItemHandle handle) const {
  const Slot* slot = SlotOf(handle);
  return slot ? &slot->item : nullptr;
}

bool CPhoneLocation::IsValidItem(ItemHandle handle) const {
  return SlotOf(handle) != nullptr;
}

// The view points into the block's data: it lasts until that data grows or the items are freed.
std::string_view CPhoneLocation::ItemBytes(ItemHandle handle) const {
  const Slot* slot = SlotOf(handle);
  if (slot == nullptr) return {};
  const Block& block = *blocks_[static_cast<std::size_t>(handle - 1) / kSlotsPerBlock];
  return std::string_view(reinterpret_cast<const char*>(block.data.data() + slot->offset + 16),
                          static_cast<std::size_t>(slot->item.length));
}

std::string CPhoneLocation::GetItemText(ItemHandle handle) const {
  std::string_view bytes = ItemBytes(handle);
  // find gives npos when there is no zero byte, and min then leaves the length limit in force.
  bytes = bytes.substr(0, std::min(bytes.find('\0'), kMaxLocationItemText));
  return std::string(bytes);
}

// Unlinks the item and releases its slot. An item from AllocItem that was never linked has zero
// links and is no chain's head, so the neighbours stay untouched.
void CPhoneLocation::FreeItem(ItemHandle handle) {
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) return;
  const LocationItem item = slot->item;
  if (item.chain >= 0 && item.chain < kChainCount) {
    if (heads_[item.chain] == handle) {
      heads_[item.chain] = item.next;
    } else if (LocationItem* before = GetItem(item.previous)) {
      before->next = item.next;
    }
    if (LocationItem* after = GetItem(item.next)) after->previous = item.previous;
  }
  slot->inUse = false;
  ++blocks_[static_cast<std::size_t>(handle - 1) / kSlotsPerBlock]->freeSlots;
}

void CPhoneLocation::FreeAllItems() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  // Old heads would otherwise resolve to unrelated items as soon as new blocks reuse the same
  // handle numbers.
  std::fill(std::begin(heads_), std::end(heads_), 0);
}

// Needs a valid handle and chain, and an item not yet in the chain, or the walk to the tail would
// not end properly.
void CPhoneLocation::LinkAtTail(ItemHandle handle, int chain) {
  LocationItem* item = GetItem(handle);
  item->chain = chain;
  item->next = 0;
  item->previous = 0;
  if (heads_[chain] == 0) {
    heads_[chain] = handle;
    return;
  }
  ItemHandle tail = heads_[chain];
  while (GetItem(tail)->next != 0) tail = GetItem(tail)->next;
  GetItem(tail)->next = handle;
  item->previous = tail;
}

void CPhoneLocation::LinkAtHead(ItemHandle handle, int chain) {
  LocationItem* item = GetItem(handle);
  item->chain = chain;
  item->previous = 0;
  item->next = heads_[chain];
  // For an empty chain the head is 0, GetItem gives null and there is no old head to link back.
  if (LocationItem* old = GetItem(heads_[chain])) old->previous = handle;
  heads_[chain] = handle;
}

// text must not be a view of this heap's own bytes, as the allocation may move them before they
// are copied.
ItemHandle CPhoneLocation::AppendItem(int chain, std::string_view text) {
  if (chain < 0 || chain >= kChainCount) return 0;
  const ItemHandle h = AllocItem(text.size());
  if (h == 0) return 0;
  const Slot* slot = SlotOf(h);
  Block& block = *blocks_[static_cast<std::size_t>(h - 1) / kSlotsPerBlock];
  std::memcpy(block.data.data() + slot->offset + 16, text.data(), text.size());
  LinkAtTail(h, chain);
  return h;
}

// Appends, cuts the new tail off and links it in front: A, B plus C passes through A, B, C and
// ends as C, A, B. In an empty chain the item is already the head.
ItemHandle CPhoneLocation::PrependItem(int chain, std::string_view text) {
  const ItemHandle h = AppendItem(chain, text);
  if (h == 0) return 0;
  // Relink at the head.
  LocationItem* item = GetItem(h);
  if (LocationItem* before = GetItem(item->previous)) before->next = 0;
  if (heads_[chain] == h) return h;
  LinkAtHead(h, chain);
  return h;
}

ItemHandle CPhoneLocation::ChainHead(int chain) const {
  return chain >= 0 && chain < kChainCount ? heads_[chain] : 0;
}

std::vector<std::string> CPhoneLocation::ChainTexts(int chain) const {
  std::vector<std::string> texts;
  // The limit ends the walk should the links ever form a ring.
  for (ItemHandle h = ChainHead(chain); h != 0 && texts.size() < 100000;) {
    const LocationItem* item = GetItem(h);
    if (item == nullptr) break;
    texts.push_back(GetItemText(h));
    h = item->next;
  }
  return texts;
}

// --- Dialing ------------------------------------------------------------------

int CPhoneLocation::OwnAreaCode() {
  ItemHandle h = heads_[kChainAreaCode];
  for (int i = header_.Selected(kChainAreaCode); i > 0 && h != 0; --i) {
    const LocationItem* item = GetItem(h);
    h = item ? item->next : 0;
  }
  if (h != 0) areaCodeText_ = GetItemText(h);
  int value = 0;
  for (char c : areaCodeText_) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Stopping above 100000000 keeps the next step at 1000000009 or less, within a 32-bit int.
    if (value > 100000000) break;
  }
  return value;
}

std::string CPhoneLocation::HeadText(int chain) const {
  return GetItemText(ChainHead(chain));
}

int CPhoneLocation::CountryCode(std::string_view name) const {
  // Calling an empty std::function would throw, so without a lookup the code is 0.
  return countryCodes_ ? countryCodes_(name) : 0;
}

}  // namespace telephony
