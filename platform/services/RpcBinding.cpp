/*
 * Builds binding strings from their parts, parses them into checked RpcBinding values, and maps a
 * local endpoint to its socket path. The composer only guards the separators; the parser knows the
 * protocol sequences and applies the rules of each. It fills a local copy and moves it out last,
 * so a failed parse leaves the caller's binding as it was. The path functions check no names and
 * rely on the parser having limited the endpoint to a plain file name.
 */
#include "platform/services/RpcBinding.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/services/RpcException.h"

namespace platform::rpc {
namespace {

bool HasAny(std::string_view text, std::string_view characters) {
  // Control characters count as a hit whatever set is passed. The unsigned cast keeps bytes from
  // 0x80 up from comparing as negative where char is signed.
  return text.find_first_of(characters) != std::string_view::npos ||
         std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool IsNameCharacter(char c) {
  return IsHostCharacter(c);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

}  // namespace

std::uint32_t RpcStringBindingCompose(std::string_view protseq, std::string_view networkAddress,
                                      std::string_view endpoint, std::string* binding) {
  // A colon is allowed in the endpoint, because the parser splits at the first colon and that one
  // always follows the protocol sequence.
  if (protseq.empty() || HasAny(protseq, ":[]@") || HasAny(networkAddress, ":[]@") ||
      HasAny(endpoint, "[]")) {
    return kRpcInvalidStringBinding;
  }
  binding->assign(protseq);
  binding->push_back(':');
  binding->append(networkAddress);
  if (!endpoint.empty()) {
    binding->push_back('[');
    binding->append(endpoint);
    binding->push_back(']');
  }
  return kRpcOk;
}

std::uint32_t RpcBindingFromStringBinding(std::string_view text, RpcBinding* binding) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return kRpcInvalidStringBinding;
  RpcBinding b;
  b.protseq = std::string(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  const std::size_t open = rest.find('[');
  std::string_view address = rest.substr(0, open);
  if (open != std::string_view::npos) {
    // This must precede the length arithmetic below: for a lone "[" the size is 1 and 1 - 0 - 2
    // would wrap. For "srv[ab]" it gives 7 - 3 - 2 = 2.
    if (rest.back() != ']') return kRpcInvalidStringBinding;
    b.endpoint = std::string(rest.substr(open + 1, rest.size() - open - 2));
    if (b.endpoint.find_first_of("[]") != std::string::npos) return kRpcInvalidStringBinding;
  }
  b.networkAddress = std::string(address);
  if (EqualNoCase(b.protseq, kProtseqLocal)) {
    b.protseq = std::string(kProtseqLocal);
    if (!b.networkAddress.empty()) return kRpcInvalidNetAddr;
    // The endpoint becomes a file name, so slashes are refused by the character test, while "."
    // and ".." would pass it and are named separately.
    if (b.endpoint.empty() || b.endpoint.size() > 64 ||
        !std::all_of(b.endpoint.begin(), b.endpoint.end(), IsNameCharacter) || b.endpoint == "." ||
        b.endpoint == "..") {
      return kRpcInvalidEndpointFormat;
    }
  } else if (EqualNoCase(b.protseq, kProtseqNamedPipe)) {
    b.protseq = std::string(kProtseqNamedPipe);
    if (b.networkAddress.empty() || b.networkAddress.size() > 253 ||
        !std::all_of(b.networkAddress.begin(), b.networkAddress.end(), IsHostCharacter)) {
      return kRpcInvalidNetAddr;
    }
    // A pipe name: one or two backslashes, "pipe", a backslash, a name.
    std::string_view pipe = b.endpoint;
    while (!pipe.empty() && pipe.front() == '\\') pipe.remove_prefix(1);
    // Equal sizes mean no leading backslash was stripped. Six is the five characters of "pipe\"
    // plus a name of at least one.
    if (b.endpoint.empty() || pipe.size() == b.endpoint.size() || pipe.size() < 6 ||
        !EqualNoCase(pipe.substr(0, 5), "pipe\\")) {
      return kRpcInvalidEndpointFormat;
    }
  } else {
    return kRpcProtseqNotSupported;
  }
  *binding = std::move(b);
  return kRpcOk;
}

std::string LocalEndpointFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is ignored; the fallback carries the user id so that users get
  // separate folders.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/corvella-rpc";
  return "/tmp/corvella-rpc-" + std::to_string(::getuid());
}

std::string LocalEndpointPath(std::string_view endpoint) {
  return LocalEndpointFolder() + "/" + std::string(endpoint);
}

}  // namespace platform::rpc
