#pragma once
// Stored texts are Windows-1252; Linux file names are UTF-8. Every stored
// text that names a file (pictures, sounds, commands, links, layouts,
// attachments, field orders, locations, the recent files) crosses to the file
// system through these two, and only here.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file name a stored text stands for.
std::string FileNameOfStoredText(std::string_view stored);

// The stored text of a file name; nothing when Windows-1252 cannot hold it
// (or the name is no valid UTF-8), so that no garbled name is ever stored.
std::optional<std::string> StoredTextOfFileName(std::string_view fileName);

// What the user is told when a chosen file's name cannot be stored (%s: the
// name as chosen).
inline constexpr std::string_view kFileNameNotStorable =
    "The name of %s holds characters that cannot be stored.\nRename the file or choose another "
    "one.";

}  // namespace platform
