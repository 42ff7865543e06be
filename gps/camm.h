// The camera-motion metadata track ('camm' sample entry; little-endian
// records, several may share one sample): u16 reserved, u16 type, then
//   type 5 (28 bytes): f64 lat, f64 lon, f64 altitude;
//   type 6 (60 bytes): f64 time, u32 fix type (0 none, 2 2D, 3 3D), f64 lat,
//     f64 lon, f32 altitude, f32 horizontal and vertical accuracy, f32
//     velocity east, north, up (m/s), f32 speed accuracy.
//   type 3 (16 bytes): f32 acceleration x, y, z (m/s²).
// Other types (0..7) are skipped by their fixed sizes; an unknown type ends
// the sample. Type 6's time is taken as seconds since 1970, which is what
// the files carry in practice (the format's text says the GPS epoch).
//
// A sample that starts with 'X' is text instead ("X..Y..Z..G..$GPRMC,..."):
// track_streams reads its RMC sentence (text_telemetry.h).
//
// Time stamps: the sample's presentation time (see track_streams.h).
#pragma once
#include "byte_view.h"
#include "gps_fix.h"

#include <vector>

// One type 3 record: m/s² on the three axes.
struct CammAccel {
    double axis[3] = {0, 0, 0};
};

// Appends the fixes of one sample (time_us left 0), and its type 3 records
// to *accel when given. Returns false, with *error, when a record is cut off
// or of an unknown type; the records before it are kept. Pure function.
bool camm_parse_sample(ByteView sample, std::vector<GpsSample>* out, const char** error,
                       std::vector<CammAccel>* accel = nullptr);
