// A file written under a temporary name beside its destination and renamed
// over it only once it is whole, so that a cancel, an error or a full disk
// never leave a partial file under the name asked for.
// Plain record; one thread at a time; blocking file I/O.
#pragma once
#include <string>

struct OutputFile {
    std::string path; // the destination
    std::string temp; // the temporary name (empty until created)
};

// Creates an empty temporary file ".NAME.XXXXXX.part" in the destination's
// folder (mode 0644 less the umask, never following a link). Returns 0 or a
// negative errno.
int output_file_begin(OutputFile* file, const std::string& path);

// Flushes the temporary file to disk and renames it to the destination.
// Returns 0 or a negative errno (the temporary file is then removed).
int output_file_commit(OutputFile* file);

// Removes the temporary file (nothing when there is none).
void output_file_abandon(OutputFile* file);

// True when `a` and `b` name the same existing file (same device and inode).
bool output_same_file(const std::string& a, const std::string& b);

// Removes the folder `dir` with everything below it that we wrote (regular
// files and folders; links are removed, never followed).
void output_remove_tree(const std::string& dir);

// Makes a new, empty temporary folder ".NAME.part.XXXXXX" beside `dir`
// (mode 0755). Returns 0 with *temp set, or a negative errno.
int output_temp_folder(const std::string& dir, std::string* temp);
