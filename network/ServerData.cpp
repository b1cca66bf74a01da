#include "network/ServerData.h"

#include <limits>

namespace network {

void ServerData::SetFaceName(std::string_view face) {
  faceName.assign(face.substr(0, kFaceNameMax));
}

int ServerData::RegisterClient(std::string_view user, std::int32_t today) {
  // A stored name is at most 49 characters, so a longer one sent by a client
  // is cut before the compare, or the same user would get a new account at
  // every session.
  const std::string_view name = user.substr(0, kAccountNameMax);
  for (std::size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i].name == name) return static_cast<int>(i);
  if (accounts.size() >= kMaxAccounts) return -1;
  accounts.push_back(ServerAccount{std::string(name), today, 0, 0});
  return static_cast<int>(accounts.size() - 1);
}

bool ServerData::RecordsSent(int index, std::int32_t count, std::int32_t today) {
  if (index < 0 || static_cast<std::size_t>(index) >= accounts.size() || count < 0) return false;
  ServerAccount& account = accounts[static_cast<std::size_t>(index)];
  // The count saturates rather than wrapping negative.
  const std::int64_t total = static_cast<std::int64_t>(account.retrieved) + count;
  account.retrieved = total > std::numeric_limits<std::int32_t>::max()
                          ? std::numeric_limits<std::int32_t>::max()
                          : static_cast<std::int32_t>(total);
  account.lastDay = today;
  return true;
}

}  // namespace network
