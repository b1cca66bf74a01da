#pragma once
// Field definitions, the fixed table of field formats, the default fields of a
// new book and the lookups over a book's thirty definitions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace books {

// Format codes; a code doubles as the role by which other code finds a field.
enum FieldCode : std::uint32_t {
  kCodeNone = 0x00,
  kCodeText = 0x01,
  kCodeVoice = 0x02,
  kCodeVoiceExt4 = 0x03,
  kCodeVoiceExt5 = 0x04,
  kCodeFax = 0x05,
  kCodeCompuserve = 0x06,
  kCodeInternet = 0x07,
  kCodeMsNetwork = 0x08,
  kCodeSsn = 0x09,
  kCodePostalCode = 0x0A,
  kCodePostalCode4 = 0x0B,
  kCodePostalCode6 = 0x0C,
  kCodeRas = 0x0D,
  kCodeDate = 0x0E,
  kCodeTime = 0x0F,
  kCodeDateTime = 0x10,
  kCodeLastCall = 0x11,
  kCodeLastUpdate = 0x12,
  kCodeLastFax = 0x13,
  kCodeLastEMail = 0x14,
  kCodeCity = 0x21,
  kCodeFirstName = 0x22,
  kCodeLastName = 0x23,
  kCodeCompany = 0x24,
  kCodeOccupation = 0x25,
  kCodeAddress = 0x26,
  kCodeState = 0x27,
  kCodeCountry = 0x28,
  kCodeUrl = 0x29,
};

// The flags word of a field: code bits, the in-index bit, a reserved bit that
// survives format changes.
inline constexpr std::uint32_t kFieldCodeMask = 0x8FFFFFFF;
inline constexpr std::uint32_t kFieldInIndex = 0x40000000;
inline constexpr std::uint32_t kFieldReservedBit = 0x20000000;

inline constexpr std::size_t kFieldDefSize = 28;
inline constexpr std::size_t kFieldNameSize = 20;
inline constexpr int kBookFieldCount = 30;

// One field definition as the book header stores it (28 bytes, little-endian).
struct FieldDef {
  std::uint32_t flags = 0;
  std::int32_t indexColumn = 0;  // from 1; 0 = not a column
  char name[kFieldNameSize] = {};

  // Reads 28 bytes; the name always ends with a terminator, whatever the bytes.
  static FieldDef Read(const std::uint8_t* bytes);
  void Write(std::uint8_t* bytes) const;
  std::uint32_t Code() const { return flags & kFieldCodeMask; }
  // Up to 19 characters are kept.
  void SetName(std::string_view text);
};

struct FieldFormat {
  const char* name;
  std::uint32_t code;
  int maskNumber;           // the input mask; 0 = plain text
  const char* addressType;  // mail address type; "" when none
};

inline constexpr int kFieldFormatCount = 41;
extern const std::array<FieldFormat, kFieldFormatCount> FieldFormatTable;

// Row r's name and code; "" and 0 for a row outside the table.
const char* FieldFormatName(int row);
std::uint32_t FieldFormatCode(int row);
// The row whose code is the given one, or -1 (code 0 matches no row).
int FieldFormatRowOfCode(std::uint32_t code);

// Names of the default fields of a new book, fields 0 to 29.
extern const std::array<const char*, kBookFieldCount> DefaultFieldTable;

// The rest of a default field: format code, index column, index-column width.
struct DefaultField {
  std::uint32_t code;
  int indexColumn;
  int width;
};
extern const std::array<DefaultField, kBookFieldCount> DefaultFieldLayout;
inline constexpr int kDefaultColumnCount = 7;

// The thirty field definitions of a book and the lookups over them. A field
// matches a code when its flags AND 0x8FFFFFFF equal the code.
class BookFields {
 public:
  std::array<FieldDef, kBookFieldCount> defs{};

  // The new book's fields: default names, codes, columns and in-index bits.
  void SetDefaults();

  int FindFieldByRole(std::uint32_t code) const;  // fields 0-29, or -1
  int FindFieldByCode(std::uint32_t code) const;  // fields 0-28, or -1
  // The field that a stamp of a date-stamp format goes into: the first of
  // fields 0-27 with that format (the notes never take a stamp), or -1.
  int FindStampField(std::uint32_t code) const;
  // The field that adds stamp: FindStampField of Last Update.
  int FindLastUpdateField() const { return FindStampField(kCodeLastUpdate); }
  // The postal-code field: code 0A, else 0B, else 0C; -1 when none.
  int FindPostalCodeField() const;
  int FieldOfColumn(int column) const;  // fields 0-29, or -1
  std::uint32_t GetFieldCode(int field) const;
  void SetFieldCode(int field, std::uint32_t flags);
  int FieldMaskNumber(int field) const;
  int FieldFormatRow(int field) const;
  // The address type of the field's format row; false (nothing copied) when
  // no row matches.
  bool GetAddressType(int field, std::string* destination) const;
  std::string GetFieldName(int field) const;
};

// Whether field f may take the format of code: the notes (field 28) take no
// date-stamp format, whose stamp would replace them.
bool FieldTakesFormat(int f, std::uint32_t code);
bool IsDateStampCode(std::uint32_t code);

// The order in which the postal-code role is looked up.
inline constexpr std::array<std::uint32_t, 3> kPostalCodeRoles = {kCodePostalCode, kCodePostalCode4,
                                                                  kCodePostalCode6};

}  // namespace books
