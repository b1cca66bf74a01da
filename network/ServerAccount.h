#pragma once
// One client of the server, as kept in the server file: the user name its
// sessions give, the day of its first session, the day of its last delivery
// (0 until then) and how many records it has received.

#include <cstdint>
#include <string>

namespace network {

// The name field holds 49 characters and a terminator.
inline constexpr std::size_t kAccountNameMax = 49;

struct ServerAccount {
  std::string name;
  std::int32_t initialDay = 0;
  std::int32_t lastDay = 0;
  std::int32_t retrieved = 0;

  friend bool operator==(const ServerAccount&, const ServerAccount&) = default;
};

}  // namespace network
