#pragma once
// The settings file: one profile file, Corvella.ini in the program's settings
// folder ($XDG_CONFIG_HOME/Corvella), one section; the recent-file list keeps
// its own section in the same file. An installed program cannot write beside
// itself, so a settings file beside the program (the program's path with the
// extension "ini", as a portable copy carries it) only gives the starting
// values: it is copied there when that folder has no settings file yet. Section and key names are
// string ids; an id without text names the entry with an empty name. A CSettings is made for one or
// two accesses and dropped; every access reads the file.
//
// Keys without a name of their own in the string table are given one there:
// the bitmap folder (id 39, "Bitmap Directory") and the label-printing font
// face, height, weight and pitch-and-family (ids 301-304, "Label Font Face",
// "Label Font Height", "Label Font Weight", "Label Font Pitch And Family"), and
// the network server's TCP port and listen address (ids 305 and 306, "Server
// Port", "Server Listen Address").

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Rect.h"

// A window whose screen rectangle SaveWindowRect stores (the Qt frames
// implement it).
class SettingsOwnerWindow {
 public:
  virtual ~SettingsOwnerWindow() = default;
  virtual platform::Rect ScreenRect() const = 0;
};

// The settings file's path, seeding it from a file beside the program first
// when there is none yet (see above). When the copy cannot be made, the file
// beside the program is used as it is.
std::string SettingsFilePath();

// The data directory when none is set: the program's folder (the build tree,
// a portable copy) or, for an installed program, whose folder belongs to the
// system, the user's data folder ($XDG_DATA_HOME/Corvella, made when needed).
std::string DefaultDataDirectory();

class CSettings {
 public:
  // A read into a string object takes at most this many characters.
  static constexpr std::size_t kMaxStringLength = 254;
  // Buffers for paths and folders hold this many characters.
  static constexpr std::size_t kPathBufferSize = 365;

  explicit CSettings(const SettingsOwnerWindow* owner = nullptr);
  virtual ~CSettings() = default;

  const std::string& Path() const { return path_; }

  bool PutInt(unsigned section, unsigned key, int value);
  bool PutString(unsigned section, unsigned key, std::string_view text);

  // The stored integer; the default when the key is absent or empty.
  int GetInt(unsigned section, unsigned key, int defaultValue) const;
  // Copies the value, or the text of string defaultStringId (0 = empty) when
  // the key is absent, truncated to bufferSize - 1 characters and
  // terminated; returns the number of characters copied.
  int GetString(unsigned section, unsigned key, unsigned defaultStringId, char* buffer,
                std::size_t bufferSize) const;
  // At most kMaxStringLength characters of the value (empty when absent);
  // returns the number of characters.
  int GetString(unsigned section, unsigned key, std::string& value) const;
  // As the buffer form of GetString, with a literal default.
  int GetDefaultString(unsigned section, unsigned key, std::string_view defaultText, char* buffer,
                       std::size_t bufferSize) const;
  // The value or defaultText, at most maxLength characters.
  std::string GetText(unsigned section, unsigned key, std::string_view defaultText = {},
                      std::size_t maxLength = kMaxStringLength) const;

  // Reads "left top right bottom". When the key is absent or empty, the
  // default is copied and 0 returned; else the number of characters read.
  int GetRect(unsigned section, unsigned key, platform::Rect& rect,
              const platform::Rect& defaultRect) const;
  // Writes the owner window's screen rectangle ("%i %i %i %i"); false
  // without an owner window.
  bool SaveWindowRect(unsigned section, unsigned key);
  bool SaveWindowRect(unsigned section, unsigned key, const platform::Rect& rect);

  // The data directory, or DefaultDataDirectory() when the key is absent.
  std::string GetDataDirectory() const;
  int GetDataDirectory(char* buffer, std::size_t bufferSize) const;
  // The data directory, empty when the key is absent; returns its length.
  // Read in full (not cut at kMaxStringLength).
  int GetDataDirectory(std::string& directory) const;
  // Folders are file names here and Windows-1252 texts in the file.
  // Stores the path's folder as the data directory; a path without a '/',
  // or one the code page cannot hold, is ignored (false).
  bool SetDataDirectoryFromPath(std::string_view path);
  // Cuts path, in place, to its folder and stores it under key; a path
  // without a '/' is left alone and nothing is stored (false), as when the
  // code page cannot hold the folder.
  bool SetDirectoryFromPath(unsigned key, std::string& path);
  // Makes the data directory (DefaultDataDirectory() when unset) the current
  // directory.
  bool ChangeToDataDirectory() const;

 private:
  const SettingsOwnerWindow* owner_;
  std::string path_;
};

// Reads the rectangle form: four signed decimal numbers separated by runs of
// characters that are neither digits nor '-'; a missing number reads 0.
platform::Rect ParseSettingsRect(std::string_view text);
