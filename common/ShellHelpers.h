#pragma once
// Small shell helpers used across the program.

#include <cstddef>
#include <string>

// The program file's folder, without a trailing '/'.
std::string GetProgramDirectory();
// The same into a caller's buffer (truncated to bufferSize - 1 characters);
// returns the number of characters copied.
int GetProgramDirectory(char* buffer, std::size_t bufferSize);

// Upper-cases the first character and each ASCII letter after a blank, and
// lower-cases the other ASCII letters: "main STREET west" -> "Main Street
// West". Other bytes are left as they are.
void ProperCase(std::string& text);
void ProperCase(char* text);
