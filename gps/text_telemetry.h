// Dash-cam text samples (in a QuickTime 'text' or 'tx3g' track) that are
// not plain NMEA lines. One sample gives one fix; tried in this order:
// - a NUL, then text with a constant added to every byte, then a line feed:
//   the constant is the one that makes the fourth-last byte '*' (the RMC
//   checksum's), and the RMC sentence in the text gives the fix.
// - "PNDM" (after an optional 4-byte size word; binary, Garmin-style): u16
//   BE speed (mph) at 8, i32 BE latitude and longitude at 12 and 16 in units
//   of 180 / 2^31 degrees.
// - "$G:yyyy-mm-dd hh:mm:ss-N12.345678-E123.456789-S45": decimal degrees,
//   speed in km/h, UTC.
// - the enciphered text record of encrypted_text.h.
// - "... GPS (lon, lat, alt) ... H 6.00m, H.S 2.10m/s" (drone telemetry):
//   longitude first; H is the altitude, H.S the speed in m/s.
// - the "Mini 0806" form: "A,ddmmyy,hhmmss.sss,ddmm.mmmm,N,dddmm.mmmm,W,
//   speed,altM,x,y,z;" (UTC; speed in km/h; the accelerometer in m/s²).
// - the Roadhawk form: a text ending in "*hh~" whose characters (all but
//   the last four) map through a fixed alphabet ("+" is '-', "," is 'I', ...)
//   to "X..Y..Z..G..$GPRMC,..."; the RMC sentence gives the fix, X, Y, Z
//   the accelerometer in g (G is their magnitude). The same text may come
//   plain.
// - an RMC sentence anywhere in the text, with or without its '$'
//   ("gsensori,4,512,-67,-12,100;GNRMC,161313.00,A,...").
//
// Accelerometer lines that come beside these forms or beside NMEA lines in
// the same sample: "$GS:x,y,z" (integers, taken as ((y + 2432) / 1000,
// (z + 361) / 1000, (x - 3708) / 1000) g, the calibration the camera's own
// player applies) and "$BEGINGSENSOR:+x.x:+y.y:+z.z" (g).
#pragma once
#include "accel_sample.h"
#include "gps_fix.h"

#include <cstddef>

// Decodes one sample's text into *fix (time_us left 0), and its
// accelerometer reading into *accel when given (the plain "X..Y..Z..G..$"
// text has one even without a position). Returns false when none of the
// forms gives a valid position. Pure function.
bool text_telemetry_decode(const char* text, size_t len, GpsSample* fix,
                           AccelAxes* accel = nullptr);

// The last accelerometer line ($GS or $BEGINGSENSOR) of the text into
// *accel. Returns whether there was one. Pure function.
bool text_telemetry_accel_tags(const char* text, size_t len, AccelAxes* accel);
