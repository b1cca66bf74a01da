#pragma once
// The text of an index row in 16 bytes: up to 15 bytes in place, longer texts
// on the heap. A book of a million rows keeps a million of them, and most
// first-column texts (names) are short, so this halves what a std::string
// costs per row and makes moving rows a copy of 16 bytes. Reads as a
// std::string_view (or converts to a std::string); compares as a view,
// byte by byte.

#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace books {

class IndexText {
 public:
  IndexText() noexcept { std::memset(bytes_, 0, sizeof bytes_); }
  IndexText(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
  IndexText(const std::string& text) : IndexText(std::string_view(text)) {}  // NOLINT
  IndexText(const char* text) : IndexText(std::string_view(text)) {}         // NOLINT
  IndexText(const IndexText& other) {
    if (other.Tag() != kOnHeap)
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    else
      Assign(other.view());
  }
  IndexText(IndexText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memset(other.bytes_, 0, sizeof other.bytes_);
  }
  IndexText& operator=(const IndexText& other) {
    if (this != &other) {
      IndexText copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  IndexText& operator=(IndexText&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    return *this;
  }
  ~IndexText() { Release(); }
  void assign(const char* data, std::size_t size) {
    *this = IndexText(std::string_view(data, size));
  }

  operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit by design
  operator std::string() const { return str(); }                 // NOLINT: implicit by design
  std::string_view view() const noexcept {
    const unsigned char tag = Tag();
    if (tag != kOnHeap) return {bytes_, tag};
    return {HeapData(), HeapSize()};
  }
  std::string str() const { return std::string(view()); }
  const char* data() const noexcept { return Tag() != kOnHeap ? bytes_ : HeapData(); }
  std::size_t size() const noexcept { return Tag() != kOnHeap ? Tag() : HeapSize(); }
  bool empty() const noexcept { return size() == 0; }
  int compare(std::string_view other) const noexcept { return view().compare(other); }
  // Bytes held on the heap (0 for a text kept in place).
  std::size_t HeapBytes() const noexcept { return Tag() != kOnHeap ? 0 : HeapSize(); }

  // a < b, for two texts in place by two comparisons of integers: the bytes
  // after a text are zeros and its length comes last, so that the sixteen
  // bytes in order of significance order as the texts do.
  friend bool TextBefore(const IndexText& a, const IndexText& b) noexcept {
    if (a.Tag() == kOnHeap || b.Tag() == kOnHeap) return a.view() < b.view();
    const std::uint64_t a0 = HighFirst(a.bytes_), b0 = HighFirst(b.bytes_);
    if (a0 != b0) return a0 < b0;
    return HighFirst(a.bytes_ + 8) < HighFirst(b.bytes_ + 8);
  }

  // Two texts compare exactly, so that neither side is converted to a view
  // (either conversion would tie with the reversed form); any other text by a
  // template, which matches it as it stands and so beats converting it.
  friend bool operator==(const IndexText& a, const IndexText& b) noexcept {
    return a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const IndexText& a, const IndexText& b) noexcept {
    return a.view() <=> b.view();
  }
  template <class Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, IndexText>)
  friend bool operator==(const IndexText& a, const Text& b) noexcept {
    return a.view() == std::string_view(b);
  }
  template <class Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, IndexText>)
  friend std::strong_ordering operator<=>(const IndexText& a, const Text& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  static constexpr std::size_t kInPlace = 15;
  static constexpr unsigned char kOnHeap = 0xFF;

  static std::uint64_t HighFirst(const char* bytes) noexcept {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
  }
  unsigned char Tag() const noexcept { return static_cast<unsigned char>(bytes_[kInPlace]); }
  char* HeapData() const noexcept {
    char* data = nullptr;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  std::uint32_t HeapSize() const noexcept {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
  }
  void Assign(std::string_view text) {
    std::memset(bytes_, 0, sizeof bytes_);
    if (text.size() <= kInPlace) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      bytes_[kInPlace] = static_cast<char>(text.size());
      return;
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    char* data = new char[size];
    std::memcpy(data, text.data(), size);
    std::memcpy(bytes_, &data, sizeof data);
    std::memcpy(bytes_ + sizeof data, &size, sizeof size);
    bytes_[kInPlace] = static_cast<char>(kOnHeap);
  }
  void Release() noexcept {
    if (Tag() == kOnHeap) delete[] HeapData();
  }

  // In place: the text's bytes, then its length in the last byte. On the
  // heap: the pointer, the length (32 bits), and kOnHeap in the last byte.
  // All zeros is the empty text.
  alignas(8) char bytes_[16];
};

static_assert(sizeof(IndexText) == 16);

}  // namespace books
