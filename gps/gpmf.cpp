#include "gpmf.h"

#include "accel_sample.h"
#include "gps_fix.h"
#include "text_digits.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr uint32_t fourcc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

size_t type_size(char t)
{
    switch (t) {
    case 'b':
    case 'B':
    case 'c':
        return 1;
    case 's':
    case 'S':
        return 2;
    case 'l':
    case 'L':
    case 'f':
    case 'F':
        return 4;
    case 'd':
    case 'j':
    case 'J':
        return 8;
    default:
        return 0;
    }
}

// Reads one numeric element of type t at p (big-endian).
double read_value(char t, const uint8_t* p)
{
    uint64_t u = 0;
    const size_t n = type_size(t);
    for (size_t i = 0; i < n; ++i)
        u = u << 8 | p[i];
    switch (t) {
    case 'b':
        return double(int8_t(u));
    case 'B':
    case 'c':
        return double(uint8_t(u));
    case 's':
        return double(int16_t(u));
    case 'S':
        return double(uint16_t(u));
    case 'l':
        return double(int32_t(uint32_t(u)));
    case 'L':
        return double(uint32_t(u));
    case 'f': {
        uint32_t w = uint32_t(u);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    case 'd': {
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    case 'j':
        return double(int64_t(u));
    case 'J':
        return double(u);
    default:
        return NAN;
    }
}

// What one STRM collects before its GPS data is turned into samples.
struct StreamState {
    std::vector<double> scale;
    std::string type; // TYPE string for '?' structures
    bool have_fix_flag = false;
    uint32_t fix = 0;     // GPSF: 0 no lock, else 1
    double fix_value = 0; // GPSF as stored (2 2D, 3 3D)
    bool have_utc = false;
    int64_t utc_us = 0; // GPSU
};

// "yymmddhhmmss.sss"
bool parse_gpsu(const uint8_t* p, size_t n, int64_t* utc_us)
{
    if (n < 12)
        return false;
    const char* text = reinterpret_cast<const char*>(p);
    int v[6];
    for (int i = 0; i < 6; ++i)
        if (!gps_parse_digits(text + 2 * i, 2, &v[i]))
            return false;
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 60)
        return false;
    int ms = 0;
    if (n >= 16 && p[12] == '.' && !gps_parse_digits(text + 13, 3, &ms))
        return false;
    const int64_t days = gps_days_from_civil(2000 + v[0], unsigned(v[1]), unsigned(v[2]));
    *utc_us = ((days * 86400 + v[3] * 3600 + v[4] * 60 + v[5]) * 1000 + ms) * 1000;
    return true;
}

double scale_for(const StreamState& st, size_t i)
{
    if (st.scale.empty())
        return 1.0;
    const double s = st.scale.size() == 1 ? st.scale[0] : (i < st.scale.size() ? st.scale[i] : 1.0);
    return s == 0 || !std::isfinite(s) ? 1.0 : s;
}

void add_sample(double lat, double lon, bool has_utc, int64_t utc_us, bool payload_start,
                const GpsMotion& extra, std::vector<GpmfSample>* out)
{
    if (!gps_coordinates_valid(lat, lon) || out->size() >= kMaxFixes)
        return;
    GpmfSample s;
    s.latitude = lat;
    s.longitude = lon;
    s.has_utc = has_utc;
    s.utc_us = utc_us;
    s.utc_is_payload_start = payload_start;
    s.extra = extra;
    out->push_back(s);
}

void read_gps5(const StreamState& st, const uint8_t* d, size_t ss, size_t repeat,
               std::vector<GpmfSample>* out)
{
    if (ss < 8 || (st.have_fix_flag && st.fix == 0))
        return;
    for (size_t k = 0; k < repeat; ++k) {
        const uint8_t* p = d + k * ss;
        const double lat = read_value('l', p) / scale_for(st, 0);
        const double lon = read_value('l', p + 4) / scale_for(st, 1);
        GpsMotion extra;
        if (ss >= 16) {
            gps_fix_set_altitude(&extra, read_value('l', p + 8) / scale_for(st, 2));
            gps_fix_set_motion(&extra, true, read_value('l', p + 12) / scale_for(st, 3), false, 0);
        }
        if (st.have_fix_flag)
            extra.fix_quality = int(st.fix_value);
        add_sample(lat, lon, st.have_utc, st.utc_us, true, extra, out);
    }
}

// Where each field of a '?' structure laid out by TYPE starts (the first
// kMaxFields of them), with their count and the structure's size. False when
// TYPE names a type we cannot size.
constexpr size_t kMaxFields = 16;
bool field_offsets(const std::string& layout, size_t* offs, size_t* count, size_t* size)
{
    size_t n = 0, off = 0;
    for (char t : layout) {
        if (n == kMaxFields)
            break;
        const size_t sz = type_size(t);
        if (sz == 0)
            return false;
        offs[n++] = off;
        off += sz;
    }
    *count = n;
    *size = off;
    return true;
}

void read_gps9(const StreamState& st, char type, const uint8_t* d, size_t ss, size_t repeat,
               std::vector<GpmfSample>* out)
{
    // Layout from TYPE (default: lat, lon, alt, speed2d, speed3d as 'l', days
    // 'l', seconds 'l', dop 'S', fix 'S').
    std::string layout = type == '?' && !st.type.empty() ? st.type : std::string("lllllllSS");
    size_t offs[kMaxFields];
    size_t n = 0, off = 0;
    if (!field_offsets(layout, offs, &n, &off))
        return;
    if (n < 2 || off > ss)
        return;
    for (size_t k = 0; k < repeat; ++k) {
        const uint8_t* p = d + k * ss;
        const double lat = read_value(layout[0], p + offs[0]) / scale_for(st, 0);
        const double lon = read_value(layout[1], p + offs[1]) / scale_for(st, 1);
        const double fix = n >= 9 ? read_value(layout[8], p + offs[8]) : -1;
        if (fix == 0)
            continue; // no lock
        GpsMotion extra;
        if (n >= 4) {
            gps_fix_set_altitude(&extra, read_value(layout[2], p + offs[2]) / scale_for(st, 2));
            gps_fix_set_motion(&extra, true, read_value(layout[3], p + offs[3]) / scale_for(st, 3),
                               false, 0);
        }
        if (fix > 0 && fix < 100)
            extra.fix_quality = int(fix);
        bool has_utc = false;
        int64_t utc = 0;
        if (n >= 7) {
            const double days = read_value(layout[5], p + offs[5]) / scale_for(st, 5);
            const double secs = read_value(layout[6], p + offs[6]) / scale_for(st, 6);
            if (std::isfinite(days) && std::isfinite(secs) && days >= 0 && days < 100000 &&
                secs >= 0 && secs < 86401) {
                has_utc = true;
                utc = int64_t(std::llround(((days + 10957) * 86400 + secs) * 1e6));
            }
        }
        add_sample(lat, lon, has_utc, utc, false, extra, out);
    }
}

// The drone records: a '?' structure laid out by TYPE, one sample each.
// GPRI ("JlllSSSSBB"): time, lat, lon, altitude, two unknown, speed, course,
// two unknown. GLPI ("LllllsssS"): time, lat, lon, altitude, one unknown,
// speed north, east, down, course. Scaled per field by SCAL (times in
// seconds). GPRI's time is UTC when it reads as a date since 2000 (the
// receiver's own clock); a smaller value, and GLPI's time, count from the
// drone's start and give no UTC.
void read_drone(const StreamState& st, bool gpri, const uint8_t* d, size_t ss, size_t repeat,
                std::vector<GpmfSample>* out)
{
    constexpr double kFirstUtc = 946684800; // 2000-01-01T00:00:00Z
    constexpr double kLastUtc = 4102444800; // 2100-01-01T00:00:00Z
    const std::string layout =
        !st.type.empty() ? st.type : std::string(gpri ? "JlllSSSSBB" : "LllllsssS");
    size_t offs[kMaxFields];
    size_t n = 0, off = 0;
    if (!field_offsets(layout, offs, &n, &off))
        return;
    if (n < 9 || off > ss)
        return;
    for (size_t k = 0; k < repeat; ++k) {
        const uint8_t* p = d + k * ss;
        auto field = [&](size_t i) {
            return read_value(layout[i], p + offs[i]) / scale_for(st, i);
        };
        GpsMotion extra;
        gps_fix_set_altitude(&extra, field(3));
        if (gpri)
            gps_fix_set_motion(&extra, true, field(6), true, field(7));
        else
            gps_fix_set_motion(&extra, true, std::hypot(field(5), field(6)), true, field(8));
        const double t = field(0);
        const bool has_utc = gpri && std::isfinite(t) && t >= kFirstUtc && t < kLastUtc;
        add_sample(field(1), field(2), has_utc, has_utc ? int64_t(std::llround(t * 1e6)) : 0, false,
                   extra, out);
    }
}

// ACCL: three values per sample (further values are ignored), each divided
// by SCAL (value i by entry i modulo the number of entries), in m/s².
void read_accl(const StreamState& st, char type, const uint8_t* d, size_t ss, size_t repeat,
               std::vector<GpmfAccel>* out)
{
    const size_t es = type_size(type);
    if (!out || es == 0 || type == 'c' || ss < 3 * es)
        return;
    for (size_t k = 0; k < repeat && out->size() < kMaxAccelSamples; ++k) {
        const uint8_t* p = d + k * ss;
        GpmfAccel a;
        for (size_t i = 0; i < 3; ++i) {
            double s = st.scale.empty() ? 1.0 : st.scale[i % st.scale.size()];
            if (s == 0 || !std::isfinite(s))
                s = 1.0;
            a.axis[i] = read_value(type, p + i * es) / s;
        }
        out->push_back(a);
    }
}

struct Parser {
    ByteView v;
    std::vector<GpmfSample>* out;
    // The drone writes each fix twice, as GPRI and as GLPI: one series is
    // read, GPRI (it has UTC); GLPI only when the payload has no GPRI.
    std::vector<GpmfSample> glpi;
    bool saw_gpri = false;
    std::vector<GpmfAccel>* accel = nullptr;
    const char* error = nullptr;
    size_t error_offset = 0;

    bool fail(const char* what, size_t at)
    {
        error = what;
        error_offset = at;
        return false;
    }

    // Walks the items in [begin, end) at one nesting level.
    bool walk(size_t begin, size_t end, int depth)
    {
        if (depth > 8)
            return fail("GPMF nested too deeply", begin);
        StreamState st;
        size_t off = begin;
        while (off + 8 <= end) {
            uint32_t key = 0;
            bv_u32be(v, off, &key);
            if (key == 0)
                return true; // null key: padding to the end
            const char type = char(v.data[off + 4]);
            const size_t ss = v.data[off + 5];
            uint16_t repeat = 0;
            bv_u16be(v, off + 6, &repeat);
            const size_t len = ss * repeat;
            const size_t padded = (len + 3) & ~size_t(3);
            if (padded > end - off - 8)
                return fail("GPMF item runs past its parent", off);
            const size_t data = off + 8;
            const uint8_t* d = v.data + data;
            if (type == 0) {
                if (!walk(data, data + len, depth + 1))
                    return false;
            } else if (key == fourcc("SCAL")) {
                st.scale.clear();
                const size_t es = type_size(type);
                if (es && ss >= es)
                    for (size_t i = 0; i < repeat && i < 16; ++i)
                        st.scale.push_back(read_value(type, d + i * ss));
            } else if (key == fourcc("TYPE") && type == 'c') {
                st.type.assign(reinterpret_cast<const char*>(d), len);
                while (!st.type.empty() && st.type.back() == '\0')
                    st.type.pop_back();
            } else if (key == fourcc("GPSF") && type_size(type) && ss >= type_size(type) &&
                       repeat) {
                st.have_fix_flag = true;
                // Any type may hold it; only "zero or not" matters.
                const double f = read_value(type, d);
                st.fix = std::isfinite(f) && f != 0 ? 1 : 0;
                st.fix_value = std::isfinite(f) && f >= 0 && f < 100 ? f : 0;
            } else if (key == fourcc("GPSU") && (type == 'U' || type == 'c')) {
                st.have_utc = parse_gpsu(d, len, &st.utc_us);
            } else if (key == fourcc("GPS5") && type == 'l') {
                read_gps5(st, d, ss, repeat, out);
            } else if (key == fourcc("GPS9")) {
                read_gps9(st, type, d, ss, repeat, out);
            } else if (key == fourcc("GPRI") && type == '?') {
                saw_gpri = true;
                read_drone(st, true, d, ss, repeat, out);
            } else if (key == fourcc("GLPI") && type == '?') {
                read_drone(st, false, d, ss, repeat, &glpi);
            } else if (key == fourcc("ACCL")) {
                read_accl(st, type, d, ss, repeat, accel);
            }
            off = data + padded;
        }
        return true;
    }
};

} // namespace

bool gpmf_is_payload(ByteView payload)
{
    return bv_equals(payload, 0, "DEVC", 4);
}

bool gpmf_parse_payload(ByteView payload, std::vector<GpmfSample>* out, const char** error,
                        size_t* error_offset, std::vector<GpmfAccel>* accel)
{
    Parser p{payload, out};
    p.accel = accel;
    const bool whole = p.walk(0, payload.size, 0);
    if (!p.saw_gpri)
        for (const GpmfSample& s : p.glpi)
            if (out->size() < kMaxFixes)
                out->push_back(s);
    if (!whole) {
        *error = p.error;
        *error_offset = p.error_offset;
        return false;
    }
    return true;
}
