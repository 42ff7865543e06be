// Dash cams that write their own records, not GPMF, under a 'gpmd' sample
// entry. A sample is tried as, in this order:
// - the Kingslim-style record (bytes 21..23 NUL, then 'A', N|S, E|W at 24):
//   the freeGPS record variants of freegps_records.h, without a box header;
// - the enciphered text record of encrypted_text.h (00 00 f2 e1 f0 ee 54 54);
// - the FMAS record (at least 160 bytes): "FMAS" and four
//   NULs, "SAMM" at 0x50, 'A' at 0x78; u16 LE year, u8 month, day, hour,
//   minute, second at 0x60 (the camera's clock); E|W at 0x79, N|S at 0x7A;
//   u8 lon degrees 0x7B, lon minutes 0x7C, u16 LE lon minutes x 6000 at
//   0x7E; u8 lat degrees 0x80, minutes 0x81, u16 LE x 6000 at 0x82; u16 LE
//   speed (mph) at 0x84 and course at 0x86; three f32 LE accelerometer
//   values (g) at 0x6C.
// The Kingslim-style record's accelerometer is its freeGPS variant's, the
// enciphered record's that of encrypted_text.h.
//
// Time stamps: the sample's presentation time (see track_streams.h).
#pragma once
#include "accel_sample.h"
#include "byte_view.h"
#include "gps_fix.h"

#include <vector>

// Decodes one sample into *fix (time_us left 0), and appends its
// accelerometer readings to *accel when given. Returns false, with *error
// (null when the sample is simply no such record), when it gives no fix.
// Pure function.
bool gpmd_dashcam_decode(ByteView sample, GpsSample* fix, const char** error,
                         std::vector<AccelAxes>* accel = nullptr);
