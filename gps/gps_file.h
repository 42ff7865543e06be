// Positioned, bounded reads from a file on disk. Used by the box parsers so
// that an offset or size read from the file can never make us read outside it
// or allocate more than asked.
// Any thread; a GpsFile is used by one thread at a time (no locking). pread
// keeps no file position, so reads do not disturb each other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct GpsFile {
    int fd = -1;
    int64_t size = 0; // bytes, taken at open
};

// Opens `path` read-only when it is a regular file; a FIFO, device or
// directory is refused (-EINVAL) without being opened, so this never blocks.
// Returns 0 or a negative errno. Any thread.
int gps_file_open(GpsFile* file, const char* path);
void gps_file_close(GpsFile* file);

// Reads up to `len` bytes at `offset` into *out (resized to what was read).
// Returns false when the range starts outside the file or nothing could be read.
bool gps_file_read(const GpsFile* file, int64_t offset, size_t len, std::vector<uint8_t>* out);

// What gps_file_read_head does with a file larger than `most`.
enum class GpsFileHead {
    First, // reads its first `most` bytes
    Whole, // reads nothing and returns -EFBIG
};

// The first `most` bytes of the regular file `path` (the whole file when it
// is smaller) into *out, through gps_file_open, so a FIFO, device or folder
// is refused without blocking. Returns 0 (an empty file included), or a
// negative errno: -ENOENT none, -EINVAL not a regular file, -EFBIG larger
// than `most` under GpsFileHead::Whole, -EIO a read that failed. Any thread.
int gps_file_read_head(const char* path, size_t most, GpsFileHead rule, std::vector<uint8_t>* out);
