// Card-wide GPS logs: some cameras write no track into their clips but one
// text log for the whole card (GPSData000001.txt and the like), beside the
// clips, in a folder above them, or in a hidden ".GPS" folder there. A row
// gives a UNIX time, a status, a position and more, and usually names the
// clip it belongs to:
//
//   1709994600,A,48.100000,11.500000,...,NO20240309-143000-000001F.MP4
//
// The fields are found by what they hold, not by their place, since the
// cameras that write such logs disagree on the order and on what lies
// between: the first whole number that reads as a UNIX time of 2000 to 2100
// (seconds, or milliseconds when it has 13 digits); a lone "A" (valid) or "V"
// (void: the row is left out); the first two decimal numbers after the time
// as latitude and longitude, each with an optional hemisphere letter (a
// field of its own, or before or after the number), in decimal degrees or in
// NMEA's ddmm.mmmm where the value can only be that; and the last field that
// reads as a file name, which names the clip. Lines such as "$V02" or
// "gSeekPos=..." are no rows and are passed over.
//
// A clip takes the rows that name it, on its picture clock from its first
// row (the log's rows start with the recording). A clip the log does not
// name takes the rows named for its sibling of the same moment (the front
// clip of a rear one: the same name but for the channel mark), and when the
// log names no clips at all, the rows within the clip's span by UTC, as for
// a track from another device.
//
// Pure parsing plus a reader that keeps each log it has read, so that the
// clips of one card read their log once: any thread (the cache is locked).
#pragma once
#include "gps_fix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

// One valid row of a log. `clip` is the named clip's file name without folder
// and extension, in lower case, or empty when the row names none.
struct CardLogRow {
    int64_t utc_us = 0;
    double latitude = 0;
    double longitude = 0;
    std::string clip;
};

// A log as parsed: its rows in the order written, and what was wrong.
struct CardLog {
    std::string path;
    std::vector<CardLogRow> rows;
    std::vector<GpsIssue> issues; // by line
    bool names_clips = false;     // some row names a clip
};

// Parses the text of a log. Pure.
void card_log_parse(const char* text, size_t len, CardLog* log);

// True when `name` (a file name without folder) is named like a card log:
// "gpsdata" in any case, digits, ".txt". Pure.
bool card_log_is_log_name(const char* name);

// The logs that may serve the clip at `video_path`: named like a card log, in
// the clip's folder, then up to three folders above, each also looked for in
// a ".GPS" and a "GPS" folder there; regular files only. Blocking I/O (folder
// lists are kept per folder for the process, so a card's thousands of clips
// list its folders once).
std::vector<std::string> card_log_find(const char* video_path);

// The log at `path`, read once per process (again when its size or time of
// change differ); null when it cannot be read or holds no row. Logs over
// 64 MB are read to that size, with an issue. Blocking I/O; any thread.
std::shared_ptr<const CardLog> card_log_load(const std::string& path);

// The fixes of `log` for the clip at `video_path` (opened as `format`, which
// may be null: then the UTC match is not tried), on the picture clock that
// starts at `start_us`. False when none apply. Pure apart from the zone (the
// UTC match reads the camera's stamp as local time too).
bool card_log_clip_track(const CardLog& log, const char* video_path, const AVFormatContext* format,
                         int64_t start_us, GpsTrack* track);

// The source row: the first log found that gives the clip fixes. Blocking I/O.
bool card_log_read(const char* video_path, const AVFormatContext* format, int64_t start_us,
                   GpsTrack* track);
