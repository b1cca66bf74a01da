#pragma once
// The server interface that copies of the program share their open books
// through: its identity, its seven procedures in interface order (the order
// is the operation number on the wire) and the fixed-size structures that
// cross the wire. Each structure is marshalled as a plain block: the bytes
// below, little-endian, byte for byte. Decoding always terminates the texts,
// whatever the peer sent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/RpcPdu.h"

namespace network {

// The interface's own id (fixed once, the same in client and server), 1.0.
inline constexpr std::string_view kServerInterfaceUuid = "5dfdc3ef-ddf5-4cdf-be5f-4d77e3c214a5";
platform::rpc::SyntaxId ServerInterface();

// Endpoints of the two ways to reach a server.
inline constexpr std::string_view kLocalEndpoint = "QXRpc";
inline constexpr std::string_view kPipeEndpoint = "\\\\pipe\\QXRpc";

enum ServerProcedure : std::uint16_t {
  kRpcPing = 0,
  kRpcOpenSession = 1,
  kRpcGetFileCount = 2,
  kRpcGetFileInfo = 3,
  kRpcGetFileFields = 4,
  kRpcSearchRecords = 5,
  kRpcGetRecordBlock = 6,
};

// The status of a fault the server answers with when a client number names
// no session (the client then opens a new one).
inline constexpr std::uint32_t kFaultUnknownSession = 0x1C00001A;
// ... and when the result a client asks pieces of was dropped before it
// fetched them (the client then searches again).
inline constexpr std::uint32_t kFaultResultDropped = 0x1C00001C;

inline constexpr int kServerFieldCount = 30;

// 184 bytes: int32 file number in / record count out; title[180].
struct ServerFileInfo {
  static constexpr std::size_t kSize = 184;
  static constexpr std::size_t kTitleSize = 180;
  std::int32_t number = 0;
  std::array<char, kTitleSize> title{};

  void SetTitle(std::string_view text);  // cut to 179 characters
  std::string Title() const;
  std::array<std::uint8_t, kSize> Encode() const;
  static ServerFileInfo Decode(const std::uint8_t* bytes);
};

// 724 bytes: int32 file number; then 30 x (int32 flags, name[20]).
struct ServerFieldList {
  static constexpr std::size_t kSize = 724;
  static constexpr std::size_t kNameSize = 20;
  struct Field {
    std::uint32_t flags = 0;
    std::array<char, kNameSize> name{};
  };
  std::int32_t fileNumber = 0;
  std::array<Field, kServerFieldCount> fields{};

  void SetName(int k, std::string_view text);  // cut to 19 characters
  std::string Name(int k) const;
  std::array<std::uint8_t, kSize> Encode() const;
  static ServerFieldList Decode(const std::uint8_t* bytes);
};

// 392 bytes: int32 client number, int32 file number, text[255] and one
// filler byte (kept here as one 256-byte area, so that a text of 255
// characters has its zero in the filler), int32 matches, 30 x int32 field
// selection, int32 byte total.
struct ServerSearchRequest {
  static constexpr std::size_t kSize = 392;
  static constexpr std::size_t kTextSize = 255;
  std::int32_t clientNumber = 0;
  std::int32_t fileNumber = 0;
  std::array<char, kTextSize + 1> text{};
  std::int32_t matches = 0;
  std::array<std::int32_t, kServerFieldCount> selection{};
  std::int32_t byteTotal = 0;

  void SetText(std::string_view value);  // cut to 255 characters
  // Whether the text ends within its 255 characters (its zero at the latest
  // in the filler byte).
  bool TextTerminated() const;
  std::string Text() const;
  std::array<std::uint8_t, kSize> Encode() const;
  // Keeps the bytes as sent (the server checks TextTerminated).
  static ServerSearchRequest Decode(const std::uint8_t* bytes);
};

// One piece of a result stream.
inline constexpr std::size_t kRecordBlockSize = 16384;
using ServerRecordBlock = std::array<std::uint8_t, kRecordBlockSize>;

}  // namespace network
