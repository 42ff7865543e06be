// One picture of a clip as an image file: the first picture at or after a
// time, decoded through FFmpeg and encoded as PNG (or JPEG, by the name's
// extension .jpg/.jpeg). Any thread; blocking I/O; the file appears whole or
// not at all.
#pragma once
#include <cstdint>
#include <string>

// Writes the picture of `source` at `t_us` (its presentation clock; the last
// picture when t_us lies beyond the end) to `out_path`. Returns 0, or -1
// with *error (one line naming the file).
int export_write_still(const std::string& source, int64_t t_us, const std::string& out_path,
                       std::string* error);
