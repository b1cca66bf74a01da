#pragma once
// A record's remote-access field: "number [user<separator>password]", the
// separator a blank, a dash, a colon or a backslash.

#include <string>
#include <string_view>

namespace telephony {

struct RasFieldParts {
  std::string number;
  std::string user;
  std::string password;
};

// The field's parts into parts: trailing blanks and closing brackets are
// dropped; the password is what follows the last separator; the user what
// lies between the opening bracket and that separator; the number what
// precedes the bracket. A field without separator changes nothing; one
// without bracket changes only the password. At most 254 characters of the
// field are read.
void ParseRasField(std::string_view field, RasFieldParts& parts);

}  // namespace telephony
