// What an export did, for the command-line mode that ran it to tell the user:
// the exports write their document and return this; they print nothing else.
#pragma once
#include <string>
#include <vector>

struct ExportReport {
    // The process exit status; each export's header says what its values mean.
    int status = 0;
    // Lines for the user (standard error), without their newline, in order;
    // each names the file or folder it is about, or what could not be written.
    // Empty when all went well.
    std::vector<std::string> lines;
};
