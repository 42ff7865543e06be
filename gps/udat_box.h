// The top-level 'udat' box that dash-cam player software writes: a GPS log
// as text, trailing NULs after it. Either NMEA RMC/GGA lines (optionally
// "[ms]"-prefixed), or the bracketed records
// "yymmddhhmmss[1][N][ddmmmmmm][E][dddmmmmmm][alt x 10][km/h][course][C..]"
// followed by signed three-digit accelerometer values, three to a reading,
// taken as 1/100 g (the sign-and-three-digits text the freeGPS records use;
// into track->accel, a record's readings spread over its second); their
// coordinates are degrees and minutes x 1e4 (latitude 2 + 6 digits,
// longitude 3 + 6), the time is UTC.
//
// Time stamps: no media clock. NMEA lines with a "[ms]" prefix are that far
// after the first line's; otherwise fix i is i seconds after the first picture.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

// Parses the box's text; appends to *track. Pure function.
void udat_parse(const char* text, size_t len, int64_t start_us, GpsTrack* track);

// Finds a top-level 'udat' box and parses it (at most 16 MB). True when fixes were found.
bool udat_read(const GpsFile* file, int64_t start_us, GpsTrack* track);
