// GPS in MPEG transport streams (.TS, .M2TS) of dash cams: the cameras put a
// record a second into PES packets of a PID that no program map lists (0x0300
// on Novatek-based cameras, 0x01E4 and 0x0E1B on others), each packet's PTS on
// the pictures' 90 kHz clock. The packets' payload, one of:
// - the freeGPS record without its 16-byte block header: 'A', N|S, E|W at
//   byte 24 (or at 188, after a 164-byte preamble), decoded as the block of
//   freegps_records.h it would be with the header put back;
// - 32-byte records 'A', N|S, E|W, NUL (the time-less records of
//   freegps_records.h), one or more per packet;
// - text lines "$GPSINFO,flags,YYYY.MM.DD HH:MM:SS,ddmm.mmmmm,dddmm.mmmmm,
//   km/h,?,course,..." with the accelerometer as "$GSNRINFO,x,y,z" (g)
//   lines beside them; the position has no hemisphere letters (read as north
//   and east, as exiftool reads it), the time is taken as UTC.
// A fix's time is its packet's PTS (33-bit wrap handled); several records in
// one packet share its second, evenly spaced. 188-byte packets and 192-byte
// ones (M2TS, with a 4-byte prefix) are read; the file is read in pieces of
// 1 MB, at most 4 GB of it, and no further than 8 MB when no GPS packet is
// among them.
// Pure parsing plus a reader of one file: any thread, no locking.
#pragma once
#include "gps_file.h"
#include "gps_fix.h"

#include <cstddef>
#include <cstdint>

// True when `data` starts like a transport stream (sync bytes every 188 or
// 192 bytes). Pure.
bool ts_private_is_stream(const uint8_t* data, size_t size);

// Decodes one PES payload at `time_us` (the next packet's time when known,
// else time_us + 1 s, bounds the spacing of several records). Pure.
void ts_private_decode(const uint8_t* data, size_t size, int64_t time_us, int64_t next_us,
                       GpsTrack* track);

// Reads the GPS PIDs of the stream in `file`; `first_us` is the first
// picture's time on the same clock (the time of a packet without a PTS,
// counted on a second per packet from there). True when fixes were found.
// Blocking I/O.
bool ts_private_read(const GpsFile* file, int64_t first_us, GpsTrack* track);
