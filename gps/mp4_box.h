// ISO/QuickTime box headers read from a file, bounded by the parent box.
// Any thread; blocking reads through GpsFile; nothing allocated for the caller.
#pragma once
#include "gps_file.h"

#include <cstdint>
#include <string>

struct Mp4Box {
    int64_t offset = 0;     // of the header, in the file
    int64_t header = 0;     // header bytes (8, or 16 with a 64-bit size)
    int64_t size = 0;       // whole box, clamped to the parent's end
    uint32_t type = 0;      // four-cc, first character in the high byte
    bool truncated = false; // the stated size ran past the parent; size was clamped
};

constexpr uint32_t mp4_fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Reads the box header at `offset` inside a parent ending at `end`.
// Returns false (and sets *error) when no box can be read there.
bool mp4_box_read(const GpsFile* file, int64_t offset, int64_t end, Mp4Box* box,
                  std::string* error);

// Finds the first child of type `type` among the boxes in [begin, end).
// Walks at most 100 000 boxes. Returns false when there is none.
bool mp4_box_find(const GpsFile* file, int64_t begin, int64_t end, uint32_t type, Mp4Box* box);

// Four-cc as text, for messages.
std::string mp4_fourcc_text(uint32_t type);
