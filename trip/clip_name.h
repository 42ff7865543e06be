// What a dash cam's file name tells: the date and time the clip began and the
// camera channel that recorded it.
//
// The stamp is read as the GPS clock reads one (gps_time_from_file_name: one
// separator or none between the fields; years 2000-2099, real dates only):
//   YYYYMMDDhhmmss   2024_0501_081233_F.MP4, 20240501_081233_NF.mp4,
//                    NO20240501-081233-000123F.MP4, 2024-05-01-08-12-33.mov
//   YYMMDDhhmmss     FILE240501-081233F.MP4, 240501_081233_0012.MP4
// A leading clip counter before it is skipped.
// Channel marks are the letters at the end of the name, before the extension:
// F or A (front, the first channel), R or B (rear, the second), I (inside:
// the cabin, the third), optionally
// after one mode letter (N normal, E event, P parking, M manual), as in NF,
// ER, PF. Pure functions, any thread.
#pragma once
#include <cstdint>

enum ClipChannel { kChannelNone = -1, kChannelFront = 0, kChannelRear = 1, kChannelCabin = 2 };

struct ClipName {
    bool has_time = false;
    // The stamp's wall-clock time counted as if it were UTC, in microseconds
    // since 1970: cameras write their local time, whose zone the name does
    // not tell.
    int64_t wall_us = 0;
    ClipChannel channel = kChannelNone;
    char mode = 0; // the mode letter before the channel mark (N, E, P, M), 0 for none
};

// Reads the stamp and the channel mark of `file_name` (a name, or a path whose
// last component is read). Returns has_time.
bool clip_name_parse(const char* file_name, ClipName* out);
