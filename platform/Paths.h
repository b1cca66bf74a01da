#pragma once
// Paths of the program and small path helpers. Paths use '/' where Windows
// paths would use a backslash; folders carry no trailing '/' (except the
// root itself, "/").

#include <string>
#include <string_view>

namespace platform {

// The executable's full path (from /proc/self/exe).
std::string ProgramPath();
// The folder of ProgramPath().
std::string ProgramDirectory();

// Tests place the program (and so its settings file) elsewhere. An empty text
// returns to the real executable.
void SetProgramPathForTesting(std::string path);
// As SetProgramPathForTesting(directory + "/corvella").
void SetProgramDirectoryForTesting(const std::string& directory);

// a + '/' + b, with exactly one '/' between them; an empty a gives b.
std::string JoinPath(std::string_view a, std::string_view b);

// The text before the last '/' ("/" for a file in the root); empty when the
// path holds no '/'.
std::string FolderOfPath(std::string_view path);
// The text after the last '/' (the whole path when it holds none).
std::string FileNameOfPath(std::string_view path);
// The path with everything after the last '.' of its file name replaced by
// extension (given without the dot); a name without a '.' gets ".extension".
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// The process's current directory ("" when it cannot be read).
std::string CurrentDirectory();
bool ChangeCurrentDirectory(const std::string& directory);

}  // namespace platform
