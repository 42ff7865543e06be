// The program's help: its command line and its keys, as --help prints it and
// the help command (F1) shows the keys. Any thread unless said; the texts
// never change.
#pragma once
#include <string>

// The usage lines and the options.
const char* WayloomUsageText();
// The keys of the main window, a line each: "key  what it does".
const char* WayloomKeysText();
// Both, as --help prints them.
const char* WayloomHelpText();
// The keys as the help command (F1) shows them, in the interface's language:
// a heading, one line per key, "keys\tmeaning", and a closing line. Window
// thread (the catalogue is read there).
std::string WayloomWindowHelpText();
// "wayloom VERSION", the version of this build.
const char* WayloomVersionText();
