// The fixed place a phone stores in its videos, as an ISO 6709 text
// ("+37.7858-122.4064+012.000/"): the QuickTime '©xyz' user data, the 'mdta'
// key "com.apple.quicktime.location.ISO6709", or the 3GPP 'loci' box (the
// demuxer gives all three as the file's "location" metadata, the second
// under its key). It becomes a one-point track, so the map shows where the
// clip was taken.
//
// Time stamp: the first picture's time.
#pragma once
#include "gps_fix.h"

struct AVFormatContext;

// Parses ISO 6709 latitude, longitude and optional altitude; each part may
// be degrees, degrees+minutes or degrees+minutes+seconds (told by the number
// of integer digits). Returns false for anything else. Pure function.
bool iso6709_parse(const char* text, size_t len, GpsSample* fix);

// Reads the location from the opened file's metadata. Returns true with one
// fix when there is one.
bool phone_location_read(const AVFormatContext* format, int64_t start_us, GpsTrack* track);
