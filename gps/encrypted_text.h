// The enciphered text record some dash cams write (in 'gps0'
// boxes and in 'gpmd' samples): at least 282 bytes starting with two NULs and
// then f2 e1 f0 ee (or any two bytes and aa aa); the fields are ASCII XOR
// 0xAA at fixed places:
//   8..21   "yyyymmddhhmmss", the camera's clock (not marked as UTC)
//   38..46  N|S, two digits of degrees, minutes x 1e4 (six digits or more)
//   47..56  E|W, three digits of degrees, minutes x 1e4
//   57..61  altitude in metres, a sign and digits
//   62..64  speed in km/h
//   accelerometer readings, each three times a sign and three digits (taken
//   as 1/100 g, as in the freeGPS records' same text): from 0x41 as many as
//   there are (within 195 bytes) when the record starts 00 00 f2 e1 f0 ee,
//   one at 0xAD when it starts with aa aa at 4
// A record whose text does not decode (another key) gives no fix.
#pragma once
#include "accel_sample.h"
#include "byte_view.h"
#include "gps_fix.h"

#include <vector>

// True when `rec` starts like such a record.
bool encrypted_text_matches(ByteView rec);

// Decodes one record into *fix (position, altitude, speed; time left alone)
// and, when `accel` is given, appends its accelerometer readings (a record
// whose date decodes has them even without a position). Returns false, with
// *error, when it is not one or gives no position. Pure.
bool encrypted_text_decode(ByteView rec, GpsSample* fix, const char** error,
                           std::vector<AccelAxes>* accel = nullptr);
