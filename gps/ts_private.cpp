/*
 * Pulls GPS fixes and accelerometer readings out of private packets in an MPEG transport stream by
 * scanning the file's bytes directly. ts_private_read finds the packet stride, gathers the
 * payloads of a few fixed PIDs into timed units, and once the scan is over hands each to
 * ts_private_decode with the time of the unit after it. The decoder picks a text or binary form
 * from the first bytes and adds what it finds to the track. Collecting comes before decoding
 * because several readings in one unit are spread up to the next unit's time.
 */
#include "ts_private.h"

#include "gps_sources.h"

#include "accel_series.h"
#include "freegps_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// The order matters: ts_private_read gives the first two PIDs slots 0 and 1 and any other that
// passes is_gps_pid slot 2. A fourth PID needs its own slot there, and longer `open` and `is_open`
// arrays.
constexpr uint16_t kGpsPids[] = {0x0300, 0x01E4, 0x0E1B};
constexpr size_t kMaxPes = 64 * 1024;          // bytes of one packet's payload kept
constexpr int64_t kMaxRead = int64_t(4) << 30; // bytes of the file scanned
constexpr size_t kPiece = 1 << 20;
// Cameras write a GPS packet a second: a stream without one in its first
// 8 MB (seconds of video at any bit rate) has none, and is not read on.
constexpr int64_t kLookAhead = 8 << 20;
// A PTS has 33 bits at 90 kHz, so it starts again from zero after about 26.5 hours.
constexpr int64_t kPtsWrap = int64_t(1) << 33;

bool is_gps_pid(unsigned pid)
{
    for (uint16_t p : kGpsPids)
        if (p == pid)
            return true;
    return false;
}

bool is_ns(uint8_t c)
{
    return c == 'N' || c == 'S';
}
bool is_ew(uint8_t c)
{
    return c == 'E' || c == 'W';
}

// One PES as collected: its time and its payload.
struct Pes {
    int64_t time_us = 0;
    // Stays false when the unit carried no PTS; ts_private_read then fills in time_us after the
    // scan.
    bool has_time = false;
    std::vector<uint8_t> data;
};

// Stream ids whose PES header has no optional fields (ISO 13818-1 2.4.3.7).
bool without_header_fields(uint8_t id)
{
    return id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xFF ||
           id == 0xF2 || id == 0xF8;
}

// Fix and reading are independent: a record without a valid position can still give its
// acceleration.
void add_record(const NovatekRecord& r, int64_t time_us, GpsTrack* track)
{
    if (r.valid)
        gps_fix_add(track, freegps_record_fix(r, time_us));
    if (r.has_accel)
        gps_accel_add(track, 0, time_us, r.accel_g[0], r.accel_g[1], r.accel_g[2]);
}

// "YYYY.MM.DD HH:MM:SS" as microseconds since 1970.
bool parse_info_time(const std::string& s, int64_t* utc_us)
{
    struct tm t = {};
    if (std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec) != 6)
        return false;
    // The fields still hold the calendar numbers as written; struct tm's offsets are applied after
    // this check, so 2024.05 becomes year 124, month 4. A second of 60 is let through, and timegm
    // carries it into the next minute.
    if (t.tm_year < 2000 || t.tm_year > 2100 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 ||
        t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 60)
        return false;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    *utc_us = int64_t(timegm(&t)) * 1000000;
    return true;
}

// Empty fields are kept so that later ones hold their index: "a,,b" gives three. An empty line
// gives one empty field, so f[0] exists for every caller.
std::vector<std::string> split_fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// The whole field must be a finite number: "12.5x", "nan" and an empty field fail. `out` may be
// written even on failure, so go by the result.
bool number(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*out);
}

void decode_text(const uint8_t* data, size_t size, int64_t time_us, int64_t next_us,
                 GpsTrack* track)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\r' || text[i] == '\n' || text[i] == '\0') {
            if (i > start)
                lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // Counted ahead of the main loop because the spacing of the readings depends on how many there
    // are.
    size_t readings = 0;
    for (const std::string& l : lines)
        readings += l.rfind("$GSNRINFO,", 0) == 0;
    size_t reading = 0;
    bool fixed = false;
    for (const std::string& l : lines) {
        const std::vector<std::string> f = split_fields(l);
        if (f[0] == "$GPSINFO" && !fixed) {
            // One fix a packet: cameras repeat the line, and the first counts.
            double lat = 0, lon = 0, kmh = 0, course = 0;
            if (f.size() < 8 || !number(f[3], &lat) || !number(f[4], &lon)) {
                gps_issue_add(track, 0, "a $GPSINFO line without a position");
                continue;
            }
            GpsSample fix;
            fix.latitude = gps_ddmm_to_degrees(lat);
            fix.longitude = gps_ddmm_to_degrees(lon);
            fix.time_us = time_us;
            int64_t utc;
            if (parse_info_time(f[2], &utc)) {
                fix.utc_us = utc;
                fix.has_utc = true;
            }
            const bool has_speed = number(f[5], &kmh);
            const bool has_course = number(f[7], &course);
            gps_fix_set_motion(&fix, has_speed, kmh * kKphToMps, has_course, course);
            // `fixed` is set only once a fix is accepted, so after a refused one a repeat of the
            // line can still give the position.
            if (gps_fix_add(track, fix))
                fixed = true;
        } else if (f[0] == "$GSNRINFO") {
            double a[3];
            // Readings share the time up to the next unit, or one second when that unit is not
            // later. With 10 readings over a second the third lands at +200000 us. A bare
            // "$GSNRINFO" without a comma is not counted above but does get here, hence the test
            // for zero.
            const int64_t span = next_us > time_us ? next_us - time_us : 1000000;
            const int64_t t =
                time_us + (readings ? span * int64_t(reading) / int64_t(readings) : 0);
            // Counted before the fields are checked, so a malformed line keeps its slot and the
            // readings after it do not move earlier.
            ++reading;
            if (f.size() < 4 || !number(f[1], &a[0]) || !number(f[2], &a[1]) ||
                !number(f[3], &a[2])) {
                gps_issue_add(track, 0, "a $GSNRINFO line without three numbers");
                continue;
            }
            gps_accel_add(track, 0, t, a[0], a[1], a[2]);
        }
    }
}

} // namespace

// Looks for three sync bytes one stride apart: 188 for plain packets, 192 for packets with 4 bytes
// in front. That takes at least 377 or 389 bytes; a shorter buffer fails for that stride.
bool ts_private_is_stream(const uint8_t* data, size_t size)
{
    for (size_t stride : {size_t(188), size_t(192)}) {
        const size_t first = stride == 192 ? 4 : 0;
        if (size < first + 2 * stride + 1)
            continue;
        if (data[first] == 0x47 && data[first + stride] == 0x47 && data[first + 2 * stride] == 0x47)
            return true;
    }
    return false;
}

// Forms are tried in order and the first match ends the search, even if its decoding then fails.
// `next_us` matters to the forms that can hold several readings, as the end of the span they are
// spread over.
void ts_private_decode(const uint8_t* d, size_t n, int64_t time_us, int64_t next_us,
                       GpsTrack* track)
{
    if (n >= 8 && std::memcmp(d, "$GPSINFO", 8) == 0)
        return decode_text(d, n, time_us, next_us, track);
    if (n >= 10 && std::memcmp(d, "$GSNRINFO", 9) == 0)
        return decode_text(d, n, time_us, next_us, track);
    // The block the payload was cut from: 16 bytes of header put back.
    std::vector<uint8_t> block;
    for (size_t at : {size_t(24), size_t(188)}) {
        if (n >= at + 3 && d[at] == 'A' && is_ns(d[at + 1]) && is_ew(d[at + 2])) {
            // Either way the 'A' ends up at offset 40 of the block: 16 zero bytes plus 24 bytes
            // kept before it. For a marker at 188 the copy starts at 164.
            const size_t from = at - 24;
            block.assign(16, 0);
            block.insert(block.end(), d + from, d + n);
            block.resize(block.size() + 20, 0);
            NovatekRecord r;
            const char* error = nullptr;
            if (freegps_decode_indexed(ByteView{block.data(), block.size()}, &r, &error)) {
                add_record(r, time_us, track);
                if (!r.valid && error)
                    gps_issue_add(track, 0, error);
            } else if (error) {
                gps_issue_add(track, 0, error);
            }
            return;
        }
    }
    if (n >= 32 && d[0] == 'A' && is_ns(d[1]) && is_ew(d[2]) && d[3] == 0) {
        // Here the 'A' opens the payload and lands at offset 16. Zeros fill the block to at least
        // 96 bytes: a 32-byte payload makes 48 and is padded by another 48.
        block.assign(16, 0);
        block.insert(block.end(), d, d + n);
        if (block.size() < 96)
            block.resize(96, 0);
        std::vector<NovatekRecord> records;
        FreeGpsScanState state;
        const char* error = nullptr;
        freegps_decode_scanned(ByteView{block.data(), block.size()}, &state, &records, &error);
        const int64_t span = next_us > time_us ? next_us - time_us : 1000000;
        // Four records over one second are placed 250000 us apart. With no records the body never
        // runs, so the division cannot meet a zero.
        for (size_t i = 0; i < records.size(); ++i)
            add_record(records[i], time_us + span * int64_t(i) / int64_t(records.size()), track);
        return;
    }
    gps_issue_add(track, 0, "a GPS packet of an unknown kind");
}

bool ts_private_read(const GpsFile* file, int64_t first_us, GpsTrack* track)
{
    std::vector<uint8_t> head;
    if (!gps_file_read(file, 0, 1024, &head) || !ts_private_is_stream(head.data(), head.size()))
        return false;
    // Index 188 is in range because ts_private_is_stream has already required at least 377 bytes.
    const size_t stride = head[0] == 0x47 && head[188] == 0x47 ? 188 : 192;
    const size_t lead = stride == 192 ? 4 : 0;
    // Rounded down to whole packets, 1048476 bytes for a stride of 188, so that every read starts
    // on a packet boundary.
    const size_t piece = kPiece / stride * stride;

    std::vector<Pes> done;
    Pes open[3];
    bool is_open[3] = {false, false, false};
    int64_t first_pts = -1;
    // A unit has no end mark of its own: it is closed by the next start on its PID or by the end
    // of the scan. Empty units are dropped, and the slot is reset either way.
    auto finish = [&](int k) {
        if (is_open[k] && !open[k].data.empty() && done.size() < kMaxFixes)
            done.push_back(std::move(open[k]));
        open[k] = Pes();
        is_open[k] = false;
    };
    std::vector<uint8_t> buf;
    const int64_t end = file->size < kMaxRead ? file->size : kMaxRead;
    bool seen = false;
    for (int64_t pos = 0; pos < end; pos += int64_t(piece)) {
        if (!seen && pos >= kLookAhead)
            break;
        if (!gps_file_read(file, pos, piece, &buf))
            break;
        for (size_t p = 0; p + stride <= buf.size(); p += stride) {
            const uint8_t* pkt = buf.data() + p + lead;
            if (pkt[0] != 0x47)
                continue; // out of step: cameras pad; the next stride may be back
            const unsigned pid = ((pkt[1] & 0x1F) << 8) | pkt[2];
            if (!is_gps_pid(pid))
                continue;
            seen = true;
            const int k = pid == 0x0300 ? 0 : pid == 0x01E4 ? 1 : 2;
            const unsigned afc = (pkt[3] >> 4) & 3;
            size_t at = 4;
            // These two values mean the packet has no payload.
            if (afc == 2 || afc == 0)
                continue;
            // The adaptation field's length byte is followed by that many bytes: a length of 7
            // puts the payload at 12. Lengths that reach the packet's end are caught next, before
            // `188 - at` could wrap.
            if (afc == 3)
                at = 5 + pkt[4];
            if (at >= 188)
                continue;
            const uint8_t* pl = pkt + at;
            size_t len = 188 - at;
            // This bit marks the start of a new unit. A payload without the 00 00 01 prefix is
            // kept whole, with no time.
            if (pkt[1] & 0x40) {
                finish(k);
                is_open[k] = true;
                if (len >= 6 && pl[0] == 0 && pl[1] == 0 && pl[2] == 1) {
                    const uint8_t id = pl[3];
                    size_t skip = 6;
                    if (!without_header_fields(id) && len >= 9 && (pl[6] & 0xC0) == 0x80) {
                        if ((pl[7] & 0x80) && len >= 14) {
                            const uint8_t* t = pl + 9;
                            // The 33 bits lie in five bytes as 3, 8, 7, 8 and 7 bits, with marker
                            // bits between them that the shifts drop.
                            int64_t pts = (int64_t(t[0] >> 1 & 7) << 30) | (int64_t(t[1]) << 22) |
                                          (int64_t(t[2] >> 1) << 15) | (int64_t(t[3]) << 7) |
                                          (t[4] >> 1);
                            // The first PTS seen on any of the PIDs is the reference. A value more
                            // than half the range below it is taken as past the wrap; one slightly
                            // below is merely out of order and stays.
                            if (first_pts < 0)
                                first_pts = pts;
                            else if (pts + kPtsWrap / 2 < first_pts)
                                pts += kPtsWrap;
                            // 90 kHz ticks to microseconds: 90000 * 100 / 9 is 1000000.
                            open[k].time_us = pts * 100 / 9;
                            open[k].has_time = true;
                        }
                        skip = 9 + pl[8];
                    }
                    if (skip >= len)
                        continue;
                    pl += skip;
                    len -= skip;
                }
            }
            // Payload that comes before the first start on its PID belongs to a unit whose
            // beginning was not read.
            if (!is_open[k])
                continue;
            // Cannot wrap, since no insert goes beyond `room`; bytes past the limit are dropped
            // while the unit stays open.
            const size_t room = kMaxPes - open[k].data.size();
            open[k].data.insert(open[k].data.end(), pl, pl + (len < room ? len : room));
        }
        if (buf.size() < piece)
            break;
    }
    for (int k = 0; k < 3; ++k)
        finish(k);
    // Packets without a time count a second each from the first picture.
    for (size_t i = 0; i < done.size(); ++i)
        if (!done[i].has_time)
            done[i].time_us = gps_add_sat(first_us, int64_t(i) * 1000000);
    // Runs after all times are filled in, as each unit looks ahead to the next one's. The last is
    // given one second.
    for (size_t i = 0; i < done.size(); ++i) {
        const int64_t next =
            i + 1 < done.size() ? done[i + 1].time_us : gps_add_sat(done[i].time_us, 1000000);
        ts_private_decode(done[i].data.data(), done[i].data.size(), done[i].time_us, next, track);
    }
    // On false the track may still have gained accelerometer readings and issues.
    return !track->fixes.empty();
}

namespace
{
// A transport stream, or a file the demuxer could not open (a TS cut short
// still has its packets).
bool may_be_transport_stream(const GpsSourceInput& in)
{
    return !in.format ||
           (in.format->iformat && std::strcmp(in.format->iformat->name, "mpegts") == 0);
}

bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    GpsFile file;
    if (gps_file_open(&file, in.path) != 0)
        return false;
    const bool fixes = ts_private_read(&file, in.clock->first_us, found);
    gps_file_close(&file);
    return fixes;
}
} // namespace

// A const at namespace scope has internal linkage by default; `extern` lets other source files
// refer to this entry.
extern const GpsSource gps_source_ts_private = {"ts-private", may_be_transport_stream, read_source};
