// Helpers shared by the toolkit's file code: opening C streams on program paths and
// turning errno values into readable reasons. Not part of the toolkit's contract.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace tk::detail {

// Japanese reasons for an errno value and for an error code of the file system library.
std::string errnoText(int err);
std::string errorText(const std::error_code& ec);
// A program path in brackets, as the user writes it on this system (DisplayPath).
std::string quotedName(std::string_view path);

// fopen on a program path; mode is one of the C library's ("rb", "r+b", "w+b").
std::FILE* openStream(std::string_view path, const char* mode);
// Creates path, failing when something already has the name; opened for binary writing.
std::FILE* createNewStream(std::string_view path);
// Pushes the stream's written data through to the disk.
bool syncStream(std::FILE* f);

}  // namespace tk::detail
