// NMEA 0183 RMC and GGA sentences, as dash cams write them in tracks, boxes
// and .nmea logs. Coordinates come in ddmm.mmmm and become decimal degrees.
#pragma once
#include "gps_fix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One fix made from the sentences that share a time of day.
struct NmeaFix {
    double latitude = 0;
    double longitude = 0;
    int64_t ms_of_day = 0;   // UTC time of day, milliseconds
    bool has_date = false;   // an RMC of this fix (or an earlier one) gave the date
    int64_t days = 0;        // days since 1970-01-01, when has_date
    bool has_prefix = false; // the first line carried a "[ms]" prefix
    int64_t prefix_ms = 0;   // that prefix
    int64_t line = 0;        // 1-based line of the first sentence in its text
    GpsMotion extra;         // speed and course (RMC), altitude, satellites, quality (GGA)
};

// One parsed sentence. `valid` is false for a void RMC or a GGA without fix.
struct NmeaSentence {
    bool rmc = false; // else GGA
    bool valid = false;
    int64_t ms_of_day = 0;
    double latitude = 0, longitude = 0;
    bool has_date = false;
    int64_t days = 0;
    // As written, not yet checked: speed (knots converted) and course of an
    // RMC; altitude, satellites and quality of a GGA.
    GpsMotion motion;
};

// Parses one sentence starting at '$' (up to `len` bytes, may end in "*CS",
// CR/LF or nothing). The checksum is not required, as many cameras get it
// wrong. Returns false with *error set for anything that is not a well-formed
// RMC or GGA. Pure function.
bool nmea_parse_sentence(const char* text, size_t len, NmeaSentence* out, const char** error);

// The state of nmea_parse_text carried from one piece of a text to the next,
// so that a long log can be parsed a piece at a time without holding it
// whole. Plain record; one parse at a time.
struct NmeaParser {
    int64_t line = 1;       // line number of the next line
    bool have_date = false; // an RMC has given a date
    int64_t last_days = 0;
    bool open = false; // `cur` is being built
    bool open_valid = true, open_has_coords = false, open_from_rmc = false;
    NmeaFix cur;
};

// Parses the lines of one piece as nmea_parse_text does, continuing the
// parse in *parser. A piece should end after a '\n' (a line cut between two
// pieces counts as two lines). The fix being built is held back until a
// later sentence or nmea_parse_finish closes it. Pure function.
void nmea_parse_piece(NmeaParser* parser, const char* text, size_t len, std::vector<NmeaFix>* fixes,
                      GpsTrack* issues);
void nmea_parse_finish(NmeaParser* parser, std::vector<NmeaFix>* fixes);

// Parses every line of `text` (lines end in CR, LF or NUL; an optional
// "[digits]" prefix before '$' is kept as prefix_ms). Sentences with the same
// time of day in a row are merged into one fix; invalid fixes are dropped.
// Problems are added to `issues` with line numbers from `first_line`.
// Appends to *fixes; stops at kMaxFixes. Pure function.
void nmea_parse_text(const char* text, size_t len, int64_t first_line, std::vector<NmeaFix>* fixes,
                     GpsTrack* issues);

// UTC of a fix in microseconds since 1970, or -1 without a date.
int64_t nmea_fix_utc_us(const NmeaFix& fix);

// The track fix of `fix` at `time_us` (stream time, microseconds), with its
// UTC when it has a date. Pure function.
GpsSample nmea_gps_fix(const NmeaFix& fix, int64_t time_us);

// Adds `fixes` (one sample's or cue's, in order) to `track`: the first at
// `start_us`, each later one by its time of day after the first (a run past
// midnight counts on; sums held at the int64 limits). Touches only `track`;
// caller's thread.
void nmea_fixes_add_from(const std::vector<NmeaFix>& fixes, int64_t start_us, GpsTrack* track);
