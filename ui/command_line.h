// The command line, parsed in one place: one table of options (command_line.cpp),
// each row its names, what it takes, what it does and its lines in --help.
// An option is added as one row there.
//
// Main thread, before the framework starts (and the help text from any thread).
#pragma once
#include <string>
#include <vector>

// What the words of the command line left for the window: the files and
// folders to open, in order.
struct CommandLineStart {
    std::vector<std::string> files;
    bool only_files = false; // after "--" every word is a file
};

struct ExternalTrackFile;
// The track --track read, for the window to use; null without --track.
// Main thread.
const ExternalTrackFile* CommandLineTrack();

// Returned by RunCommandLine and by a row's action when the window is to
// start (with what CommandLineStart holds).
constexpr int kCommandLineStartWindow = -1;

// Goes through argv[1..argc): files are gathered in *start, options run
// their rows' actions. Returns kCommandLineStartWindow, or the exit status
// of a command that ran (an export, --console, --help) or of a misuse (2,
// with its message and the usage on standard error).
int RunCommandLine(int argc, char** argv, CommandLineStart* start);

// The usage lines and the options, as --help prints them before the keys:
// made from the table once. The text never changes; any thread.
const std::string& CommandLineUsageText();
