// The user's configuration folder and GLib key files read and written whole
// there: what the settings (profile.h) and the program's other small files
// (config_key_file.h) have in common.
//
// Threads: any; each call touches the disk itself.
#pragma once
#include <glib.h>

#include <string>

// $XDG_CONFIG_HOME, or ~/.config when it is not set (or not absolute). Read at
// each call, not through GLib's cached value, so that a changed XDG_CONFIG_HOME
// (a test's) counts.
std::string UserConfigFolder();

// The file as it is on disk now: an empty key file when there is none or it
// cannot be read. The caller frees it.
GKeyFile* LoadKeyFile(const std::string& path);

// Writes the file (its folder made when missing) to a new file that then
// replaces the old one. False, with "wayloom: cannot save <what><path>: why"
// on standard error, when it cannot.
bool SaveKeyFile(GKeyFile* file, const std::string& path, const char* what);
