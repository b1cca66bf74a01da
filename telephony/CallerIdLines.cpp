/*
 * Gathers port bytes into lines across Feed calls; ringing_ remembers between lines that the next
 * text belongs to a caller.
 */
#include "telephony/CallerIdLines.h"

namespace telephony {

std::vector<std::string> CallerIdLines::Feed(std::string_view bytes) {
  std::vector<std::string> texts;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      EndLine(&texts);
    } else if (line_.size() < kMaxLine) {
      line_.push_back(c);
    } else {
      overflow_ = true;
    }
  }
  return texts;
}

void CallerIdLines::EndLine(std::vector<std::string>* texts) {
  const bool overflow = overflow_;
  std::string line;
  line.swap(line_);
  overflow_ = false;
  // CR LF ends a line twice. The empty second line must return here, or it would clear ringing_
  // before the caller's line arrives.
  if (line.empty()) return;
  if (line == "2") {
    ringing_ = true;
    return;
  }
  if (!ringing_) return;
  ringing_ = false;
  if (overflow) return;
  if (line.size() > kMaxCallerText) line.resize(kMaxCallerText);
  texts->push_back(std::move(line));
}

}  // namespace telephony
