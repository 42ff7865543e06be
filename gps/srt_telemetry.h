// Subtitle (.srt) sidecars that drones and cameras write beside the video.
// A cue is: an optional index line, a time line "hh:mm:ss,mmm --> ..."
// (some files have none), then text lines up to an empty line. The text is
// NMEA sentences or telemetry such as:
//   GPS (lon, lat, alt)  /  GPS(lon,lat,alt) BAROMETER:1.9   (longitude first)
//   GPS(lat,lon,0.0M)                                          (latitude first)
//   [latitude : 31.47] [longtitude : 74.39] [altitude: 220.5]  (keys, any spacing,
//                                                              the misspelling too)
//   H.S 2.10m/s                                                (speed)
//   2017.08.05 14:11:51,393,525  /  2022-08-07 13:40:40,774,808 (date, time, ms, us)
//
// The order of the two numbers in GPS(...) is decided per file, never per
// cue: a value beyond +-90 in either place names that place the longitude;
// without one, the files that put an 'M' after the altitude write latitude
// first and the others longitude first.
//
// Time stamps: the cue's start time, on the video's clock (a seconds field of
// 60 is the next minute's 0; a time line that cannot be read drops the cue
// with an issue naming its line). A cue without a
// time line is placed by its date line: (its date - the first cue's date)
// after the video's start. A cue's date and time, when it has them, is the
// fix's UTC. Several NMEA fixes in one cue get cue start + (their UTC - the
// cue's first UTC).
#pragma once
#include "gps_fix.h"

#include <cstddef>

// Parses the whole text; appends fixes and issues (with line numbers) to
// *track. Pure function.
void srt_parse(const char* text, size_t len, GpsTrack* track);
