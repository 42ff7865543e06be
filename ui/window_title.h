// The main window's title: "FILE — Wayloom" while a file is loaded, the
// program's name alone otherwise. Pure function; any thread.
#pragma once
#include <string>

// The title for the file at `path` (null or "" for none). The file's name is
// shown as the desktop shows file names: invalid UTF-8 is replaced, so a
// name in another encoding still gives a readable title.
std::string WindowTitleFor(const char* path);
