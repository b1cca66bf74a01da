/*
 * Converts the postal table between its packed byte image and the records in memory, and stamps
 * the header for a save. One bounds-checked reader is handed down from country to state, and each
 * level reads a count, tests it against the bytes left, sizes its vector and fills it. The first
 * failure sets the error text and travels up as false, so the half-built local table is dropped. A
 * freshly read table has empty lookups until RebuildAllLookups runs. The writer emits the fields
 * in the order the reader takes them, so a change to one side needs the same change to the other.
 */
#include "postal/PostalFile.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace postal {
namespace {

// Smallest size of each block, used to bound a count by the bytes that remain.
constexpr std::size_t kCountryBlockMin = 2 + 2 + kCountryNameSize + 2;
constexpr std::size_t kZoneBlock = 4;
constexpr std::size_t kStateBlockMin = 2 + kAbbreviationSize + kStateNameSize;
// Postal code and name length; an empty name adds no bytes, so this is the least a city can take.
constexpr std::size_t kCityBlockMin = 4 + 4;

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t Remaining() const { return m_bytes.size() - m_offset; }

  // All or nothing: a short read copies nothing and leaves the offset where it was. Comparing with
  // Remaining() instead of adding to the offset means a huge size cannot wrap round and pass.
  bool Read(void* out, std::size_t size) {
    if (size > Remaining()) return false;
    std::memcpy(out, m_bytes.data() + m_offset, size);
    m_offset += size;
    return true;
  }

  bool ReadU16(std::uint16_t& value) {
    std::uint8_t b[2];
    if (!Read(b, 2)) return false;
    value = platform::LoadU16(b);
    return true;
  }

  bool ReadI16(std::int16_t& value) {
    std::uint16_t raw;
    if (!ReadU16(raw)) return false;
    value = static_cast<std::int16_t>(raw);
    return true;
  }

  bool ReadU32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    value = platform::LoadU32(b);
    return true;
  }

  // A count may not promise more blocks than the bytes that remain can hold.
  bool Fits(std::size_t count, std::size_t blockSize) const {
    // Dividing avoids the overflow that count * blockSize could have. With 10 bytes left and
    // 4-byte blocks the quotient is 2, so a count of 2 passes and 3 is refused. blockSize must not
    // be zero.
    return count <= Remaining() / blockSize;
  }

  template <std::size_t N>
  bool ReadFixedName(std::array<char, N>& field) {
    if (!Read(field.data(), N)) return false;
    // Forces a terminator into the last byte; the other bytes, including what follows an earlier
    // NUL, stay as read.
    field[N - 1] = '\0';
    return true;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_offset = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
  void Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_out.insert(m_out.end(), p, p + size);
  }
  void WriteU16(std::uint16_t v) {
    std::uint8_t b[2];
    platform::StoreU16(b, v);
    Write(b, 2);
  }
  void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
  void WriteU32(std::uint32_t v) {
    std::uint8_t b[4];
    platform::StoreU32(b, v);
    Write(b, 4);
  }

 private:
  std::vector<std::uint8_t>& m_out;
};

// Reads one whole state block, its own names as well as its cities. The sign of the count is
// tested after the names, so a block that is cut short reports truncation even if its count is
// negative.
bool ReadCities(ByteReader& reader, PostalState& state, std::string& error) {
  std::int16_t count;
  if (!reader.ReadI16(count)) return error = "truncated state block", false;
  if (!reader.ReadFixedName(state.abbreviation) || !reader.ReadFixedName(state.name)) {
    return error = "truncated state block", false;
  }
  if (count < 0) return error = "negative city count", false;
  if (!reader.Fits(static_cast<std::size_t>(count), kCityBlockMin)) {
    return error = "city count larger than the file", false;
  }
  // The count has passed Fits, so this allocation is bounded by the file: with 80 bytes left, at
  // most 10 cities are created.
  state.cities.resize(static_cast<std::size_t>(count));
  for (PostalCity& city : state.cities) {
    std::uint32_t length;
    if (!reader.ReadU32(city.postalCode) || !reader.ReadU32(length)) {
      return error = "truncated city block", false;
    }
    if (length > reader.Remaining()) return error = "city name longer than the file", false;
    city.name.resize(length);
    // Cannot fail after the length check above, hence the unused result. The reader passes all the
    // stored bytes even if the name is then cut at a NUL, which keeps the next city aligned: a
    // stored length of 6 holding "Bonn", a NUL and one more byte gives a 4-byte name but advances
    // by 6.
    reader.Read(city.name.data(), length);
    // The name is a C text: it ends at its first NUL, as its saved length will.
    city.name.resize(std::strlen(city.name.c_str()));
  }
  return true;
}

// The state count opens the block but the states come last, after the zones, so it is kept until
// the zones have been read.
bool ReadCountry(ByteReader& reader, PostalCountry& country, std::string& error) {
  std::int16_t stateCount, zoneCount;
  if (!reader.ReadI16(stateCount) || !reader.ReadI16(country.dialingCode) ||
      !reader.ReadFixedName(country.name) || !reader.ReadI16(zoneCount)) {
    return error = "truncated country block", false;
  }
  if (zoneCount < 0) return error = "negative zone count", false;
  if (!reader.Fits(static_cast<std::size_t>(zoneCount), kZoneBlock)) {
    return error = "zone count larger than the file", false;
  }
  country.zones.resize(static_cast<std::size_t>(zoneCount));
  for (AreaCodeZone& zone : country.zones) {
    // Fits has already guaranteed 4 bytes for each zone, so neither read can fail.
    reader.ReadI16(zone.areaCode);
    reader.ReadI16(zone.hourOffset);
  }
  if (stateCount < 0) return error = "negative state count", false;
  // Tested only now because the zones have used up some of the bytes that were left when the count
  // was read.
  if (!reader.Fits(static_cast<std::size_t>(stateCount), kStateBlockMin)) {
    return error = "state count larger than the file", false;
  }
  country.states.resize(static_cast<std::size_t>(stateCount));
  for (PostalState& state : country.states) {
    if (!ReadCities(reader, state, error)) return false;
  }
  return true;
}

// Keeps the low 16 bits of the value. The offset is not checked, so it must leave two bytes inside
// the header.
void PutU16(std::array<std::uint8_t, kHeaderSize>& header, std::size_t offset, int value) {
  platform::StoreU16(header.data() + offset, static_cast<std::uint16_t>(value));
}

}  // namespace

bool ReadPostalFile(std::span<const std::uint8_t> bytes, PostalTable& table, std::string& error) {
  ByteReader reader(bytes);
  PostalTable read;
  if (!reader.Read(read.header.data(), kHeaderSize))
    return error = "file shorter than its header", false;
  std::uint32_t rawCount;
  if (!reader.ReadU32(rawCount)) return error = "truncated country count", false;
  // The country count takes 32 bits, unlike the 16-bit counts below it, and is read as signed:
  // 0x80000000 and above count as negative.
  const auto count = static_cast<std::int32_t>(rawCount);
  if (count < 0) return error = "negative country count", false;
  if (!reader.Fits(static_cast<std::size_t>(count), kCountryBlockMin)) {
    return error = "country count larger than the file", false;
  }
  read.countries.resize(static_cast<std::size_t>(count));
  for (PostalCountry& country : read.countries) {
    if (!ReadCountry(reader, country, error)) return false;
  }
  // Replaces the caller's table only after every country was read, its old lookups included. Bytes
  // left after the last country are ignored.
  table = std::move(read);
  return true;
}

std::vector<std::uint8_t> WritePostalFile(const PostalTable& table) {
  std::vector<std::uint8_t> out;
  ByteWriter writer(out);
  writer.Write(table.header.data(), kHeaderSize);
  writer.WriteU32(static_cast<std::uint32_t>(table.countries.size()));
  for (const PostalCountry& country : table.countries) {
    // List sizes are narrowed to signed 16 bits, so states, zones and cities must each stay within
    // kMaxCount for the file to be readable again.
    writer.WriteI16(static_cast<std::int16_t>(country.states.size()));
    writer.WriteI16(country.dialingCode);
    writer.Write(country.name.data(), kCountryNameSize);
    writer.WriteI16(static_cast<std::int16_t>(country.zones.size()));
    for (const AreaCodeZone& zone : country.zones) {
      writer.WriteI16(zone.areaCode);
      writer.WriteI16(zone.hourOffset);
    }
    for (const PostalState& state : country.states) {
      writer.WriteI16(static_cast<std::int16_t>(state.cities.size()));
      writer.Write(state.abbreviation.data(), kAbbreviationSize);
      writer.Write(state.name.data(), kStateNameSize);
      for (const PostalCity& city : state.cities) {
        writer.WriteU32(city.postalCode);
        writer.WriteU32(static_cast<std::uint32_t>(city.name.size()));
        writer.Write(city.name.data(), city.name.size());
      }
    }
  }
  return out;
}

void StampPostalHeader(std::array<std::uint8_t, kHeaderSize>& header, std::string_view computerName,
                       int year, int month, int day) {
  constexpr std::size_t kNameOffset = 14, kNameSize = 50;
  // Leaves room for the terminator: a 60-byte name is cut to 49 bytes at 14-62 with its NUL at 63,
  // and a 5-byte name fills 14-18 with its NUL at 19.
  const std::size_t length = std::min(computerName.size(), kNameSize - 1);
  std::memcpy(header.data() + kNameOffset, computerName.data(), length);
  header[kNameOffset + length] = 0;
  PutU16(header, 4, year);
  PutU16(header, 6, month);
  PutU16(header, 8, day);
  PutU16(header, 994, month);
  PutU16(header, 996, day);
  PutU16(header, 998, year);
}

}  // namespace postal
