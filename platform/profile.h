// The user's settings of the program, kept as MFC keeps a program's profile
// (sections of entries), in a key file: $XDG_CONFIG_HOME/<program>/settings.ini
// (~/.config when XDG_CONFIG_HOME is not set). Each write goes to disk at once,
// replacing the file whole and atomically (platform/key_file_io.h: a file
// that cannot be read whole is kept aside, never written over).
//
// Threads: the window thread.
#pragma once
#include <string>

// Where the settings live; `program` names the folder (null: the program's
// name, platform/program_files.h).
void AfxSetProfileName(const char* program);
std::string AfxProfilePath();

// The entry's text, or `fallback` when it has none (or the file is
// unreadable). Texts are UTF-8.
std::string AfxGetProfileString(const char* section, const char* entry, const char* fallback);
// Writes the entry (value null: removes it). false, with a line on standard
// error, when the file cannot be written.
bool AfxWriteProfileString(const char* section, const char* entry, const char* value);
int AfxGetProfileInt(const char* section, const char* entry, int fallback);
bool AfxWriteProfileInt(const char* section, const char* entry, int value);

// Tells the desktop's list of recently used files (the one file choosers
// and file managers show) that `path` was opened by this program.
void AfxAddToDesktopRecentFiles(const char* path);
