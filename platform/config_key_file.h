// Small key files of the program's own in the user's configuration folder:
// $XDG_CONFIG_HOME/<program>/<name> (~/.config when XDG_CONFIG_HOME is not
// set), read and written whole through GLib's GKeyFile; a write replaces the
// file at once and atomically, as platform/key_file_io.h says.
//
// Threads: any; each call reads (and writes) the file itself, so two writers
// of one file must not run at once.
#pragma once
#include <cstdint>
#include <string>

// The file's path (XDG_CONFIG_HOME read at each call).
std::string AfxConfigFilePath(const char* name);

// The entry as an integer, or `fallback` when missing, unreadable or not a number.
int64_t AfxGetConfigInt(const char* name, const char* group, const char* key, int64_t fallback);

// Writes the entry; false, with a line on standard error, when the file
// cannot be written.
bool AfxWriteConfigInt(const char* name, const char* group, const char* key, int64_t value);
