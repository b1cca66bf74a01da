/*
 * Turns a MimeMessageParts into the complete text of a mail, with headers first and then either an
 * empty body or one base64 attachment. Each name or subject is first cut into tokens that must not
 * be broken, either plain words or encoded words, and AppendHeader then joins them and folds only
 * between tokens. Attachment names take a separate path through ParameterTokens, because
 * parameters have their own encoding. The functions share no state: each returns a new string or
 * appends to the one it is given, so the call order in BuildMimeMessage is the order of the
 * message.
 */
#include "platform/services/MimeMessage.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform::services {

namespace {

constexpr std::size_t kFoldColumn = 78;
// "=?windows-1252?Q?" and "?=" around at most this much text keep an encoded
// word within 75 characters.
constexpr std::string_view kWordStart = "=?windows-1252?Q?";
// 75 - 17 - 2 leaves 56 characters. With the blank that AppendHeader puts in front, a full encoded
// word makes a line of 76.
constexpr std::size_t kWordText = 75 - kWordStart.size() - 2;
// Plain words longer than this are encoded, so that no line passes 998.
constexpr std::size_t kLongestPlainWord = 76;

// The dot is not among these characters, so a name such as "J. Smith" is not plain and gets
// encoded.
bool IsAtext(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// The characters that stand for themselves in an encoded word of a phrase.
bool IsQLiteral(unsigned char c) {
  // '=', '?' and '_' must stay out of this set: they have a meaning of their own inside an encoded
  // word.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

// With keepEmpty, joining the words again with single blanks gives back the exact text: "a  b"
// becomes "a", "" and "b". Without it, runs of blanks vanish.
std::vector<std::string> SplitBlanks(std::string_view text, bool keepEmpty) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // The comparison includes text.size(), so a trailing blank still yields its last empty word, and
  // an empty text yields one empty word when keepEmpty is set.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (keepEmpty || end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Readers drop the blank between two neighbouring encoded words, so blanks of the text must travel
// inside them, as "_". An empty text gives no words.
std::vector<std::string> EncodedWords(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> words;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    words.push_back(std::string(kWordStart) + piece + "?=");
    piece.clear();
  };
  for (unsigned char c : text) {
    std::string code;
    if (c == ' ') {
      code = "_";
    } else if (IsQLiteral(c)) {
      code.push_back(static_cast<char>(c));
    } else {
      // The high half of the byte comes first: 0xE9 becomes "=E9".
      code = {'=', kHex[c >> 4], kHex[c & 15]};
    }
    // Flushing before the code is added keeps the three characters of an "=E9" in the same word.
    if (piece.size() + code.size() > kWordText) flush();
    piece += code;
  }
  flush();
  return words;
}

bool IsPlainText(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  // A literal "=?" could be read as the start of an encoded word, so such a text has to be encoded
  // itself.
  return text.find("=?") == std::string_view::npos;
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> PhraseTokens(std::string_view name) {
  // OneLine runs first, so line breaks and tabs at the ends have become blanks by the time Trim
  // looks for them.
  const std::string trimmed = Trim(OneLine(name));
  if (trimmed.empty()) return {};
  bool plain = true;
  for (unsigned char c : trimmed) {
    if (c != ' ' && !IsAtext(c)) plain = false;
  }
  std::vector<std::string> words = SplitBlanks(trimmed, false);
  for (const std::string& w : words) {
    if (w.size() > kLongestPlainWord || w.find("=?") != std::string::npos) plain = false;
  }
  // One unsuitable character or word makes the whole name encoded, not just that word. Runs of
  // blanks inside the name shrink to one in the plain form but survive in the encoded one.
  return plain ? words : EncodedWords(trimmed);
}

// "Name:" and the tokens, one blank between them, folded before a token that
// would pass the fold column.
void AppendHeader(std::string& out, std::string_view name, const std::vector<std::string>& tokens) {
  std::string line(name);
  line.push_back(':');
  // A token too long for the first line starts the next one, right after
  // the colon.
  for (const std::string& token : tokens) {
    // An empty token stands for an extra blank and never starts a new line, since a continuation
    // line holding only blanks could come of it. A token too long for any line is still written
    // whole, on its own line.
    if (!token.empty() && line.size() + 1 + token.size() > kFoldColumn) {
      out += line;
      out += '\n';
      line.clear();
    }
    // After a fold this blank is the first character of the new line, which is what marks it as a
    // continuation of the header.
    line.push_back(' ');
    line += token;
  }
  if (tokens.empty()) line.push_back(' ');
  out += line;
  out += '\n';
}

std::vector<std::string> MailboxTokens(const MimeMailbox& box) {
  std::vector<std::string> tokens = PhraseTokens(box.name);
  // Without a name the address stands bare. With one, the brackets belong to the address token, so
  // a fold can't separate them.
  tokens.push_back(tokens.empty() ? box.address : "<" + box.address + ">");
  return tokens;
}

// Whether the header, folded, keeps every line within the fold column: a
// long run of blanks gives no place to fold.
bool FoldsWithin(std::string_view name, const std::vector<std::string>& tokens) {
  // The header is built in full and then measured, so this check can't drift from the folding
  // rules of AppendHeader. Its output always ends in a line feed, so the search below always finds
  // one.
  std::string out;
  AppendHeader(out, name, tokens);
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    if (end - start > kFoldColumn) return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::string> SubjectTokens(std::string_view subject) {
  const std::string line = OneLine(subject);
  if (IsPlainText(line)) {
    // Empty words are kept here, unlike in names, so that the subject keeps its runs of blanks.
    std::vector<std::string> words = SplitBlanks(line, true);
    bool fits = true;
    for (const std::string& w : words) fits = fits && w.size() <= kLongestPlainWord;
    if (fits && FoldsWithin("Subject", words)) return words;
  }
  // Encoding also rescues a plain subject that can't be folded: its blanks become "_" and may be
  // split between words.
  return EncodedWords(line);
}

bool IsPlainFileName(std::string_view name) {
  // Longer names go in pieces, each line within the fold column.
  if (name.empty() || name.size() > 60) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

// A parameter of the attachment's headers: name="text", or the RFC 2231 form
// in pieces (name*0*=windows-1252''..., name*1*=...) when the text is more
// than plain characters.
std::vector<std::string> ParameterTokens(std::string_view attribute, std::string_view value) {
  if (IsPlainFileName(value)) return {std::string(attribute) + "=\"" + std::string(value) + "\""};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> pieces;
  std::string piece;
  for (unsigned char c : value) {
    std::string code;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos) {
      code.push_back(static_cast<char>(c));
    } else {
      code = {'%', kHex[c >> 4], kHex[c & 15]};
    }
    // A "%E9" is never split over two pieces. The longest first line, for "filename", is 27
    // characters of lead-in, 48 of text and a semicolon: 76.
    if (piece.size() + code.size() > 48) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
    piece += code;
  }
  // An empty value still gives one piece, so the parameter appears with an empty text.
  if (!piece.empty() || pieces.empty()) pieces.push_back(std::move(piece));
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string token = std::string(attribute) + "*" + std::to_string(i) + "*=";
    if (i == 0) token += "windows-1252''";
    token += pieces[i];
    if (i + 1 < pieces.size()) token += ';';
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Every parameter goes on a line of its own.
void AppendParameterHeader(std::string& out, std::string_view header, std::string_view value,
                           const std::vector<std::string>& parameters) {
  out += header;
  out += ": ";
  out += value;
  for (const std::string& p : parameters) {
    // Only the first parameter needs a semicolon put before it; the tokens from ParameterTokens
    // carry the ones between pieces.
    out += (&p == &parameters.front()) ? ";\n " : "\n ";
    out += p;
  }
  out += '\n';
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inBreak = false;
  for (unsigned char c : text) {
    const bool lineBreak = c == '\r' || c == '\n';
    if (lineBreak) {
      // Only the first character of a run writes a blank, so "a\r\n\r\nb" becomes "a b". Since no
      // line break survives, text passed through here can't begin a header line of its own.
      if (!inBreak) out.push_back(' ');
      inBreak = true;
      continue;
    }
    inBreak = false;
    out.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
  }
  return out;
}

bool IsUsableMailAddress(std::string_view address) {
  if (address.empty() || address.size() > 254 || address.front() == '-') return false;
  std::size_t ats = 0;
  for (unsigned char c : address) {
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("\"()<>,;:\\[]").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    // An address without any '@' is accepted, such as a bare local user name.
    if (c == '@') ++ats;
  }
  if (ats > 1) return false;
  if (ats == 1) {
    const std::size_t at = address.find('@');
    if (at == 0 || at + 1 == address.size()) return false;
  }
  return true;
}

std::string EncodeDisplayName(std::string_view name) {
  std::string out;
  // These are the same tokens the headers use, but joined without folding, so a long name can give
  // a text wider than the fold column.
  for (const std::string& token : PhraseTokens(name)) {
    if (!out.empty()) out.push_back(' ');
    out += token;
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // A full line of 76 characters holds 57 bytes, hence one line feed for every 57.
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57 + 2);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Up to three bytes are packed into 24 bits and read out as four groups of six. A lone 'M'
    // (0x4D) gives 19 and 16, so "TQ==".
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (n > 1) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
    column += 4;
    if (column == 76) {
      out.push_back('\n');
      column = 0;
    }
  }
  // Only an unfinished line still needs its line feed; 57 bytes end exactly at column 76 and must
  // not add a blank line.
  if (column > 0) out.push_back('\n');
  return out;
}

std::string FormatMailDate(const LocalDateTime& t, int utcOffsetMinutes) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int weekday = DayOfWeek(t.year, t.month, t.day);
  // The sign is written separately, so hours and minutes come from the absolute value: -210 gives
  // "-0330".
  const int offset = std::abs(utcOffsetMinutes);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kDays[static_cast<std::size_t>(weekday % 7)], t.day,
                kMonths[static_cast<std::size_t>((t.month + 11) % 12)], t.year % 10000,
                t.hour % 100, t.minute % 100, t.second % 100, utcOffsetMinutes < 0 ? '-' : '+',
                (offset / 60) % 100, offset % 60);
  return text;
}

// The date, message id, boundary and addresses are written as they are given, so the caller must
// have checked them beforehand. Only names, the subject and the attachment name are encoded here.
std::string BuildMimeMessage(const MimeMessageParts& parts) {
  std::string out;
  AppendHeader(out, "From", MailboxTokens(parts.from));
  AppendHeader(out, "To", MailboxTokens(parts.to));
  AppendHeader(out, "Subject", SubjectTokens(parts.subject));
  out += "Date: " + parts.date + "\n";
  out += "Message-ID: <" + parts.messageId + ">\n";
  out += "MIME-Version: 1.0\n";
  if (parts.receiptRequested)
    AppendHeader(out, "Disposition-Notification-To", MailboxTokens(parts.from));
  if (!parts.hasAttachment) {
    out += "Content-Type: text/plain; charset=us-ascii\n";
    // The second line feed makes the empty line that ends the headers; the body stays empty.
    out += "Content-Transfer-Encoding: 7bit\n\n";
    return out;
  }
  out += "Content-Type: multipart/mixed; boundary=\"" + parts.boundary + "\"\n\n";
  out += "--" + parts.boundary + "\n";
  AppendParameterHeader(out, "Content-Type", "application/octet-stream",
                        ParameterTokens("name", parts.attachmentName));
  out += "Content-Transfer-Encoding: base64\n";
  AppendParameterHeader(out, "Content-Disposition", "attachment",
                        ParameterTokens("filename", parts.attachmentName));
  out += "\n";
  // The base64 text ends in a line feed or is empty, so the closing boundary always starts a line.
  out += Base64Lines(parts.attachment);
  out += "--" + parts.boundary + "--\n";
  return out;
}

}  // namespace platform::services
