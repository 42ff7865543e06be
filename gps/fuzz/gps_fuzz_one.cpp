/*
 * Feeds one fuzz input to one row of a table of parser calls. gps_fuzz_one asks tagged for the row
 * named by a leading tag line, falls back on the first byte when there is none, and passes a fresh
 * copy of the remaining bytes to that row's function. The rows build their outputs locally and
 * drop them, so a run shows a fault only by crashing or by a sanitizer report. What outlives a
 * call is the scratch descriptor in fuzz_file and the tag array in gps_fuzz_tags.
 */
#include "gps_fuzz_one.h"

#include "accel_3gf.h"
#include "camm.h"
#include "card_log.h"
#include "encrypted_text.h"
#include "freegps_records.h"
#include "garmin_uuid.h"
#include "gps0_box.h"
#include "gsen_box.h"
#include "insta360_trailer.h"
#include "kenwood_udta.h"
#include "riff_trailer.h"
#include "ttad_box.h"
#include "gpmd_dashcam.h"
#include "gpmf.h"
#include "gps_track.h"
#include "nmea.h"
#include "nmea_box.h"
#include "novatek.h"
#include "phone_location.h"
#include "sidecar.h"
#include "sidecar_gps.h"
#include "srt_telemetry.h"
#include "text_telemetry.h"
#include "ts_private.h"
#include "udat_box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

// Whole-file layouts read through a file descriptor, as they are at open.
void fuzz_file(const uint8_t* data, size_t size)
{
    // Created on the first call and reused afterwards, so a long run doesn't use up one descriptor
    // per input. If creation fails, fd stays negative and later calls return at once.
    static int fd = memfd_create("gps_fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // Emptying the file first removes the tail of a longer earlier input: 10 bytes written over
    // 100 would otherwise still read as 100. pwrite at offset 0 doesn't depend on the file
    // position, and a short write drops the input.
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != ssize_t(size)))
        return;
    // A memfd has no name in a directory; this path lets code that opens files by name reach it.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    GpsTrack track;
    gps_track_collect(path.c_str(), nullptr, &track);
}

using FuzzFn = void (*)(const uint8_t* data, size_t n);

// The bytes have no terminating NUL, so the text parsers must stop at the length passed beside the
// pointer.
const char* text_of(const uint8_t* d)
{
    return reinterpret_cast<const char*>(d);
}

// One row: the tag that an input names, and the call that gets the bytes after it. run is a plain
// function pointer, so the lambdas can't capture anything.
struct FuzzTarget {
    const char* tag;
    FuzzFn run;
};

// Append new rows at the end: the first eight keep the older inputs' order.
const FuzzTarget kTargets[] = {
    {"nmea",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         std::vector<NmeaFix> fixes;
         nmea_parse_text(text_of(d), n, 1, &fixes, &t);
     }},
    {"freegps-block",
     [](const uint8_t* d, size_t n) {
         NovatekRecord rec;
         const char* error = nullptr;
         novatek_parse_block(ByteView{d, n}, &rec, &error);
     }},
    {"gpmf",
     [](const uint8_t* d, size_t n) {
         std::vector<GpmfSample> samples;
         std::vector<GpmfAccel> accel;
         const char* error = nullptr;
         size_t at = 0;
         // accel is passed because read_accl returns at once without it, which would leave the
         // ACCL items unread.
         gpmf_parse_payload(ByteView{d, n}, &samples, &error, &at, &accel);
     }},
    {"nmea-box",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         nmea_box_parse(d, n, 0, &t);
     }},
    {"gpx",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         sidecar_parse_gpx(text_of(d), n, 0, &t);
     }},
    {"srt",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         sidecar_parse_srt(text_of(d), n, &t);
     }},
    {"nmea-log",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         sidecar_parse_nmea(text_of(d), n, 0, &t);
     }},
    {"file", fuzz_file},
    {"freegps-scan",
     [](const uint8_t* d, size_t n) {
         // Twice with one state: the second pass meets the ring buffer's memory.
         FreeGpsScanState state;
         // Not cleared between the calls, so the second one also meets the records that the first
         // appended.
         std::vector<NovatekRecord> out;
         const char* error = nullptr;
         freegps_decode_scanned(ByteView{d, n}, &state, &out, &error);
         freegps_decode_scanned(ByteView{d, n}, &state, &out, &error);
     }},
    {"gps0",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         gps0_parse(d, n, 0, 0, &t);
     }},
    {"enciphered-text",
     [](const uint8_t* d, size_t n) {
         GpsSample fix;
         std::vector<AccelAxes> accel;
         const char* error = nullptr;
         encrypted_text_decode(ByteView{d, n}, &fix, &error, &accel);
     }},
    {"srt-telemetry",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         srt_parse(text_of(d), n, &t);
     }},
    {"sidecar-gps",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         sidecar_gps_parse(text_of(d), n, 0, &t);
     }},
    {"card-log",
     [](const uint8_t* d, size_t n) {
         CardLog log;
         card_log_parse(text_of(d), n, &log);
     }},
    {"ts-private",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         ts_private_decode(d, n, 0, 1000000, &t);
     }},
    {"iso6709",
     [](const uint8_t* d, size_t n) {
         GpsSample fix;
         iso6709_parse(text_of(d), n, &fix);
     }},
    {"camm",
     [](const uint8_t* d, size_t n) {
         std::vector<GpsSample> fixes;
         std::vector<CammAccel> accel;
         const char* error = nullptr;
         camm_parse_sample(ByteView{d, n}, &fixes, &error, &accel);
     }},
    {"gpmd-dashcam",
     [](const uint8_t* d, size_t n) {
         GpsSample fix;
         std::vector<AccelAxes> accel;
         const char* error = nullptr;
         // accel defaults to null, which skips the accelerometer branches; it is given here so
         // that they run too.
         gpmd_dashcam_decode(ByteView{d, n}, &fix, &error, &accel);
     }},
    {"text-telemetry",
     [](const uint8_t* d, size_t n) {
         GpsSample fix;
         AccelAxes accel;
         text_telemetry_decode(text_of(d), n, &fix, &accel);
         // Runs whatever the call above returned, and on the same accel, which that call may have
         // filled already.
         text_telemetry_accel_tags(text_of(d), n, &accel);
     }},
    {"kenwood-udta",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         kenwood_udta_parse(d, n, 0, &t);
     }},
    {"riff-trailer",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         riff_trailer_parse(d, n, 0, 0, &t);
     }},
    {"ttad",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         ttad_parse(d, n, 0, &t);
     }},
    {"garmin-uuid",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         // An input that doesn't start with the 16-byte UUID returns before a record is read, so
         // useful inputs must carry it after the tag line.
         garmin_uuid_parse(d, n, 0, &t);
     }},
    {"insta360-gps",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         bool have = false;
         int64_t origin = 0;
         insta360_parse_gps(d, n, 0, &have, &origin, &t);
     }},
    {"udat",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         udat_parse(text_of(d), n, 0, &t);
     }},
    {"accel-3gf",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         accel_3gf_parse(ByteView{d, n}, 0, 0, &t);
     }},
    {"gsen",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         gsen_parse(ByteView{d, n}, 0, 0, &t);
     }},
    {"insta360-accel",
     [](const uint8_t* d, size_t n) {
         GpsTrack t;
         bool have = false;
         uint64_t origin = 0;
         // have and origin are new for each input, so no time origin carries over from one input
         // to the next. origin is unsigned here but signed in the insta360-gps row.
         insta360_parse_accel(d, n, 0, 0, &have, &origin, &t);
     }},
};

// Taken from the array, so a new row is found by tagged and listed by gps_fuzz_tags without
// another edit.
constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

// The target named by a leading "@tag\n", or null.
const FuzzTarget* tagged(const uint8_t* data, size_t size, size_t* skip)
{
    // The shortest possible tag line has three bytes: '@', one character and the newline.
    if (size < 3 || data[0] != '@')
        return nullptr;
    // The newline must be within the first 40 bytes, which limits a tag to 38 characters; the
    // smaller of the two sizes keeps the search inside the input.
    const void* nl = std::memchr(data, '\n', size < 40 ? size : 40);
    if (!nl)
        return nullptr;
    // Counts the characters between '@' and the newline: in "@gps0\n" the newline is at index 5,
    // so len is 4 and the parser's bytes start at 6.
    const size_t len = size_t(static_cast<const uint8_t*>(nl) - data) - 1;
    for (const FuzzTarget& t : kTargets) {
        // Equal lengths are required first, so "nmea" can't pick "nmea-box" and memcmp stays
        // within both strings.
        if (std::strlen(t.tag) == len && std::memcmp(data + 1, t.tag, len) == 0) {
            *skip = len + 2;
            return &t;
        }
    }
    // *skip is untouched here, so the caller's 1 stands. An unknown tag line then counts as an
    // older input: '@' is 64, and 64 % 8 picks row 0.
    return nullptr;
}

} // namespace

const char* const* gps_fuzz_tags(size_t* count)
{
    // Refilled with the same pointers on every call. The array and its strings belong to the
    // program; callers must not free them.
    static const char* tags[kTargetCount];
    for (size_t i = 0; i < kTargetCount; ++i)
        tags[i] = kTargets[i].tag;
    *count = kTargetCount;
    return tags;
}

int gps_fuzz_one(const uint8_t* data, size_t size)
{
    // Without a first byte there is nothing to pick a parser by, and data[0] below would be out of
    // bounds.
    if (size < 1)
        return 0;
    size_t skip = 1;
    const FuzzTarget* target = tagged(data, size, &skip);
    // The 8 must not become kTargetCount, or each added row would send the older inputs to other
    // parsers. Byte 13 gives 5, the srt row.
    if (!target)
        target = &kTargets[data[0] % 8];
    // Copy so that the parsers see exactly their bytes (ASan flags any over-read).
    std::vector<uint8_t> buf(data + skip, data + size);
    // An input that is only a selector leaves buf empty; the parser then gets length 0 and a
    // pointer that may be null.
    target->run(buf.data(), buf.size());
    return 0;
}
