// What goes over the wire decodes as DCE/RPC with the interface's id in a
// protocol analyser: a relay between client and server records both
// directions into a capture file, which tshark reads back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "network/ServerRpcClient.h"
#include "tests/network/TestServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace network;

// The bytes of one recv and the side they came from. Its limits are those of the read, not of a
// protocol message.
struct Chunk {
  bool fromClient;
  std::vector<std::uint8_t> bytes;
};

// Relays one connection from a loopback port to the server's, keeping what
// passes in order.
class RecordingRelay {
 public:
  // The address leaves the port at 0, so the system picks a free one and getsockname reads it
  // back. Listening begins before the thread starts, so a client can connect as soon as the
  // constructor returns and wait in the backlog until Run accepts it.
  explicit RecordingRelay(std::uint16_t serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~RecordingRelay() {
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t Port() const { return port_; }
  // Waits for the relay to end (the client closed) and hands over the chunks.
  std::vector<Chunk> Finish() {
    thread_.join();
    // The destructor joins again, and joining a std::thread that is no longer joinable throws, so
    // a thread that ends at once takes the place of the joined one.
    thread_ = std::thread([] {});
    return chunks_;
  }

 private:
  void Run() {
    pollfd waiting{listener_, POLLIN, 0};
    // The ten seconds bound the join in the destructor when a test fails before its client
    // connects.
    if (::poll(&waiting, 1, 10000) <= 0) return;  // no client came
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(serverPort_);
    if (client < 0 ||
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (client >= 0) ::close(client);
      ::close(server);
      return;
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    std::vector<std::uint8_t> buffer(65536);
    // One side closing, an error or ten seconds of silence ends the relay for both directions.
    for (bool open = true; open;) {
      if (::poll(fds, 2, 10000) <= 0) break;
      for (int i = 0; i < 2 && open; ++i) {
        // Any event leads to a read, hang-ups and errors included; recv then returns 0 or less and
        // ends the loop.
        if (fds[i].revents == 0) continue;
        const ssize_t n = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
          open = false;
          break;
        }
        // Recorded before it is passed on, so an answer cannot land in chunks_ ahead of the
        // request that caused it. Only this thread writes chunks_, and Finish reads it after the
        // join, so no lock is needed.
        chunks_.push_back({i == 0, {buffer.begin(), buffer.begin() + n}});
        ::send(fds[1 - i].fd, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    }
    ::close(client);
    ::close(server);
  }

  std::uint16_t serverPort_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::thread thread_;
  std::vector<Chunk> chunks_;
};

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {  // network order
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v >> 16));
  Put16(b, static_cast<std::uint16_t>(v));
}
// Low byte first whatever the host's own order, which the capture's magic number announces to its
// reader.
void PutLe32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.write(b, 4);
}

// A classic capture file of Ethernet frames: a handshake, then every chunk
// as TCP segments of at most 1400 bytes between two loopback ports.
void WriteCapture(const std::string& path, const std::vector<Chunk>& chunks) {
  std::ofstream out(path, std::ios::binary);
  PutLe32(out, 0xa1b2c3d4);
  // Two 16-bit fields written as one word: the low half, 2, comes first in the file and the 4
  // after it.
  PutLe32(out, 0x00040002);  // version 2.4
  PutLe32(out, 0);
  PutLe32(out, 0);
  // The longest frame a reader must expect. The frames here stay far below it: 14 + 40 + 1400 =
  // 1454 bytes at most.
  PutLe32(out, 65535);
  PutLe32(out, 1);  // Ethernet
  // The next sequence number of the client and of the server; each side acknowledges the other's.
  // A SYN counts as one byte, so the handshake leaves 1001 and 5001, and a first client segment of
  // 1400 bytes moves the client to 2401. A wrong step would look like lost or repeated data and
  // keep the analyser from joining the segments.
  std::uint32_t seq[2] = {1000, 5000};
  std::uint32_t when = 0;
  auto frame = [&](bool fromClient, std::uint8_t flags, const std::uint8_t* data, std::size_t n) {
    const int me = fromClient ? 0 : 1;
    // Destination address, source address and the type for IPv4. The array is laid out for the
    // client, so the server's frames swap the two addresses.
    std::vector<std::uint8_t> f = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0x08, 0x00};
    if (!fromClient) std::swap_ranges(f.begin(), f.begin() + 6, f.begin() + 6);
    Put16(f, 0x4500);
    // The length covers the 20-byte IP header, the 20-byte TCP header and the data, so a full
    // segment says 1440.
    Put16(f, static_cast<std::uint16_t>(40 + n));
    Put32(f, 0x00004000);  // id 0, don't fragment
    Put16(f, 0x4006);      // TTL 64, TCP
    Put16(f, 0);           // checksum, not checked
    Put32(f, 0x7f000001);
    Put32(f, 0x7f000001);
    Put16(f, fromClient ? 40000 : 4745);
    Put16(f, fromClient ? 4745 : 40000);
    Put32(f, seq[me]);
    Put32(f, seq[1 - me]);
    // A TCP header of five 32-bit words, that is 20 bytes and no options.
    f.push_back(0x50);
    f.push_back(flags);
    Put16(f, 65535);
    Put32(f, 0);  // checksum and urgent pointer
    f.insert(f.end(), data, data + n);
    seq[me] += static_cast<std::uint32_t>(n) + ((flags & 0x02) ? 1 : 0);
    PutLe32(out, 1766130000);
    // Frames lie 100 microseconds apart, so their times rise in the order written. This field has
    // to stay below one million, which is enough for 9,999 frames.
    PutLe32(out, when += 100);
    // The length kept and the length on the wire are the same, as no frame is cut short.
    PutLe32(out, static_cast<std::uint32_t>(f.size()));
    PutLe32(out, static_cast<std::uint32_t>(f.size()));
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  };
  frame(true, 0x02, nullptr, 0);   // SYN
  frame(false, 0x12, nullptr, 0);  // SYN, ACK
  frame(true, 0x10, nullptr, 0);   // ACK
  for (const Chunk& c : chunks) {
    // A chunk of 3000 bytes becomes segments of 1400, 1400 and 200.
    for (std::size_t at = 0; at < c.bytes.size(); at += 1400) {
      frame(c.fromClient, 0x18, c.bytes.data() + at,
            std::min<std::size_t>(1400, c.bytes.size() - at));
    }
  }
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
    ::pclose(pipe);
  }
  return output;
}

TEST(TsharkDecodeTest, TrafficDecodesAsDceRpcWithTheInterfaceId) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tshark";
  test_files::TempDir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  // Without the local endpoint the traffic has to take TCP, where the relay can see it.
  network_test::TestServer server("", false);
  // A result larger than one block, so the first block comes back full, with 16384 bytes, and is
  // captured in several segments.
  server.host.AddBookOfStreamSize("Big", 20000);
  RecordingRelay relay(server.port);
  {
    platform::rpc::RpcBinding binding;
    ASSERT_EQ(
        platform::rpc::RpcBindingFromStringBinding("ncacn_np:127.0.0.1[\\\\pipe\\QXRpc]", &binding),
        0u);
    binding.tcpPort = relay.Port();
    // The client is confined to this block so that it is gone before Finish joins the relay, which
    // runs until the connection closes or falls silent.
    ServerRpcClient client(binding);
    std::int32_t session = 0;
    client.RpcOpenSession(&session, "ann", "pc1");
    ASSERT_EQ(client.RpcGetFileCount(session - 1), 1);
    ServerSearchRequest request;
    request.clientNumber = session - 1;
    request.SetText("A");
    request.selection[3] = 1;
    client.RpcSearchRecords(&request);
    auto block = std::make_unique<ServerRecordBlock>();
    ASSERT_EQ(client.RpcGetRecordBlock(session - 1, block.get()), 16384);
  }
  const std::string capture = dir.File("session.pcap");
  WriteCapture(capture, relay.Finish());

  // Port 4745 is the server's port in the made-up frames, and -d has it decoded as DCE/RPC. Each
  // packet gives one line of five values split by commas, and a value the packet lacks stays
  // empty.
  const std::string fields =
      Output("tshark -r " + capture +
             " -d tcp.port==4745,dcerpc -Y dcerpc -T fields -E separator=, -e dcerpc.pkt_type"
             " -e dcerpc.cn_bind_to_uuid -e dcerpc.cn_bind_if_ver -e dcerpc.cn_ack_result"
             " -e dcerpc.opnum 2>/dev/null");
  // Bind with the interface id and version 1, an accepting bind_ack, and
  // requests of operations 1, 2, 5 and 6.
  EXPECT_NE(fields.find("11," + std::string(kServerInterfaceUuid) + ",1"), std::string::npos)
      << fields;
  // Type 12 is the bind_ack; it has no interface id or version here, hence the empty places before
  // the result 0, acceptance.
  EXPECT_NE(fields.find("12,,,0"), std::string::npos) << fields;
  // Type 0 is a request, with three empty places and then its operation number at the end of the
  // line.
  for (const char* request : {"0,,,,1\n", "0,,,,2\n", "0,,,,5\n", "0,,,,6\n"}) {
    EXPECT_NE(fields.find(request), std::string::npos) << request << fields;
  }
  // The filter lists just the packets tshark could not parse in full, so a good capture prints
  // nothing.
  const std::string malformed =
      Output("tshark -r " + capture + " -d tcp.port==4745,dcerpc -Y _ws.malformed 2>/dev/null");
  EXPECT_TRUE(malformed.empty()) << malformed;
}

}  // namespace
