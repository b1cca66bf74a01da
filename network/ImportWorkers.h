#pragma once
// The network import page's short workers: each posts its requests to the
// client thread, waits for their answers with the request's time-out, and
// reports to the page. They run on threads of their own.

#include <array>
#include <cstdint>
#include <string>

#include "network/ImportPageWindow.h"
#include "network/RpcClientThread.h"

namespace network {

// After Find: pings a session with the server now set (a failed ping drops
// it), connects when there is none, then lists the server's books.
void ConnectServerThread(RpcClientThread& client, ImportPageWindow& page,
                         const std::string& serverName);
void ListServerFilesThread(RpcClientThread& client, ImportPageWindow& page);
void GetServerFieldsThread(RpcClientThread& client, ImportPageWindow& page,
                           std::int32_t fileNumber);
// selection[k] non-zero: field k is searched.
void SearchServerThread(RpcClientThread& client, ImportPageWindow& page, std::int32_t fileNumber,
                        const std::array<std::int32_t, kServerFieldCount>& selection,
                        const std::string& text);

}  // namespace network
