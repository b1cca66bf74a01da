#pragma once
// What a server document holds: the look of the server view's activity list
// (a logical font and the frame's place on the screen), two reserved words
// kept as read, and the accounts in the order their users first opened a
// session.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/ServerAccount.h"
#include "platform/Rect.h"

namespace network {

// The face name field holds 79 characters and a terminator.
inline constexpr std::size_t kFaceNameMax = 79;
// New users get no account beyond this many, so that clients cannot grow
// the server file without limit (about 6 MB at most); a file that holds
// more keeps them all.
inline constexpr std::size_t kMaxAccounts = 100000;

struct ServerData {
  std::int32_t reserved1 = 0;
  std::int32_t reserved2 = 0;
  std::int32_t pitchAndFamily = 18;
  std::int32_t height = -11;
  std::int32_t weight = 200;
  // Screen coordinates; empty until a view has been saved.
  platform::Rect frameRect;
  std::string faceName = "Arial";
  std::vector<ServerAccount> accounts;

  friend bool operator==(const ServerData&, const ServerData&) = default;

  // Cut to its field.
  void SetFaceName(std::string_view face);

  // The account of the user (names compared exactly, after cutting to 49
  // characters), appended with initialDay = today when there is none yet;
  // -1 for a new user once there are kMaxAccounts.
  int RegisterClient(std::string_view user, std::int32_t today);
  // A delivery of count records to the account at index: false (nothing
  // changes) when there is no such account.
  bool RecordsSent(int index, std::int32_t count, std::int32_t today);
};

}  // namespace network
