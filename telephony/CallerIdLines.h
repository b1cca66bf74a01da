#pragma once
// The modem's lines while it listens for calls: a ring (the numeric result
// "2") announces a call, and the next line that is not another ring is the
// caller's identification. Bytes come in whatever pieces the port delivers.

#include <string>
#include <string_view>
#include <vector>

namespace telephony {

class CallerIdLines {
 public:
  // A line longer than this is dropped whole: no caller-ID line is.
  static constexpr std::size_t kMaxLine = 1024;
  // Caller-ID texts are cut to this (the log's 256-byte buffers).
  static constexpr std::size_t kMaxCallerText = 255;

  // The caller-ID texts completed by these bytes, in order.
  std::vector<std::string> Feed(std::string_view bytes);

 private:
  void EndLine(std::vector<std::string>* texts);

  std::string line_;
  bool overflow_ = false;
  bool ringing_ = false;
};

}  // namespace telephony
