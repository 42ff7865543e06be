// The program's help: its command line and its keys, as --help prints it and
// the help command (F1) shows it. Any thread; the texts never change.
#pragma once

// The usage lines and the options.
const char* WayloomUsageText();
// The keys of the main window, a line each: "key  what it does".
const char* WayloomKeysText();
// Both, as --help prints them.
const char* WayloomHelpText();
// "wayloom VERSION", the version of this build.
const char* WayloomVersionText();
