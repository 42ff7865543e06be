// The user's configuration folder and GLib key files read and written whole
// there: what the settings (profile.h) and the program's other small files
// (config_key_file.h) have in common.
//
// A file that cannot be read whole (a line GLib refuses, a key before any
// group, a file that cannot be opened) is never written over: its readable
// groups are kept, and the first save moves the file aside to "<path>.bad"
// before it writes the kept groups; when it cannot be moved aside, nothing is
// written. Saves are atomic (a temporary file in the same folder, synced, then
// renamed over the old one) and go to the target of a symbolic link, which
// stays a link.
//
// Threads: any; each call touches the disk itself. The notice handler is
// called on the thread whose load or save found the problem, outside any lock.
#pragma once
#include <glib.h>

#include <string>

// $XDG_CONFIG_HOME, or ~/.config when it is not set (or not absolute). Read at
// each call, not through GLib's cached value, so that a changed XDG_CONFIG_HOME
// (a test's) counts.
std::string UserConfigFolder();

// The file as it is on disk now, less the lines that cannot be read (see
// above): an empty key file when there is none or it cannot be opened. The
// first time a file is found not whole, says so on standard error and to the
// notice handler. The caller frees the result.
GKeyFile* LoadKeyFile(const std::string& path);

// Writes the file (its folder made when missing) atomically, to the link's
// target when `path` is a symbolic link. False when it cannot, the file on
// disk then as it was; the first failure of each path is said on standard
// error ("<prgname>: cannot save <what><path>: why ...") and as a notice.
bool SaveKeyFile(GKeyFile* file, const std::string& path, const char* what);

// What a notice is about.
enum class KeyFileProblem {
    kNotWhole,   // `path` could not be read whole; `detail` says why, `kept` is
                 // where the unreadable file is (or will be) kept
    kSaveFailed, // a save of `path` failed; `detail` is the system's reason
};
struct KeyFileNotice {
    KeyFileProblem problem;
    std::string path;
    std::string detail;
    std::string kept;
};

// Where notices go: each (problem, path) is told once per process. Notices
// found before a handler is set are kept and given to it when it is set.
// Null removes the handler. The handler must not load or save key files.
using KeyFileNoticeHandler = void (*)(const KeyFileNotice& notice, void* user);
void SetKeyFileNoticeHandler(KeyFileNoticeHandler handler, void* user);

// Forgets which notices were told (for tests). Any thread.
void ResetKeyFileNotices();
