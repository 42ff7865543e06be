// GoPro-style GPMF payloads (a 'gpmd' metadata track): nested big-endian KLV
// items, DEVC { STRM { GPSF, GPSU, SCAL, TYPE, GPS5 | GPS9 } }, the
// accelerometer's STRM { SCAL, ACCL } (three values a sample, in m/s² once
// divided by SCAL, in the camera's own axis order), and the
// drone form's STRM { TYPE, SCAL, GPRI | GLPI } (structures laid out by TYPE;
// see read_drone in gpmf.cpp).
//
// Time stamps: the packet's presentation time as FFmpeg gives it (edit lists
// applied); the n samples of one payload spread evenly over its duration,
// sample k at pts + k * duration / n.
#pragma once
#include "byte_view.h"
#include "gps_fix.h"

#include <cstdint>
#include <vector>

struct GpmfSample {
    double latitude = 0, longitude = 0;
    bool has_utc = false;
    int64_t utc_us = 0;                // from GPS9's own time, or the payload's GPSU
    bool utc_is_payload_start = false; // utc_us is GPSU: add the sample's offset in the payload
    GpsMotion extra;                   // altitude, 2D speed, fix (GPSF or GPS9's own)
};

// One ACCL sample, scaled: m/s² on the three stored axes.
struct GpmfAccel {
    double axis[3] = {0, 0, 0};
};

// Parses one payload. Appends the samples of every GPS stream that has a lock
// (GPSF not 0, GPS9 fix not 0) and valid coordinates; of the drone's two
// series (GPRI and GLPI, the same fixes) only GPRI, GLPI when a payload has
// no GPRI; and, when `accel` is given, every ACCL sample (at most
// kMaxAccelSamples in *accel). Returns false, with *error and *error_offset
// (into the payload), when the KLV structure is broken; samples before the
// fault are kept. Pure function.
bool gpmf_parse_payload(ByteView payload, std::vector<GpmfSample>* out, const char** error,
                        size_t* error_offset, std::vector<GpmfAccel>* accel = nullptr);

// True when a packet looks like GPMF (starts with a DEVC item).
bool gpmf_is_payload(ByteView payload);
