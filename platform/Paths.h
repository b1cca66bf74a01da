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

// The program's folder of settings: $XDG_CONFIG_HOME/Corvella, or
// ~/.config/Corvella when that variable is unset or not an absolute path.
std::string ConfigDirectory();
// The same rule for given values of XDG_CONFIG_HOME and HOME.
std::string ConfigDirectoryFor(const char* xdgConfigHome, const char* home);
// The program's folder of its users' data: $XDG_DATA_HOME/Corvella, or
// ~/.local/share/Corvella.
std::string UserDataDirectory();
std::string UserDataDirectoryFor(const char* xdgDataHome, const char* home);

// Where the shipped data (the postal codes, the sample book) lies: the
// installed share/corvella beside the program's bin folder, or, in the build
// tree and in a portable copy, the program's own folder.
std::string ShippedDataDirectory();
// True when the program runs from an installed tree (share/corvella exists).
bool IsInstalledProgram();

// Tests place the program elsewhere, and with it the settings folder (both
// become that folder). An empty text returns to the real executable and the
// environment's settings folder.
void SetProgramPathForTesting(std::string path);
// As SetProgramPathForTesting(directory + "/corvella").
void SetProgramDirectoryForTesting(const std::string& directory);

// Creates a folder and its missing parents (mode 0777 less the umask); true
// when it exists afterwards.
bool MakeDirectories(const std::string& directory);
bool FileExists(const std::string& path);
// True when both paths name one existing file or folder.
bool SameFile(const std::string& a, const std::string& b);
bool DirectoryExists(const std::string& path);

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
