/*
 * Turns the location text in a container's metadata into a single fix. The reader tries its
 * metadata keys in order, and the first text that parses ends the search. The text is read with
 * one cursor that moves over latitude, longitude and altitude in turn, so each part must begin
 * where the one before it stopped.
 */
#include "phone_location.h"

#include "gps_sources.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

// One signed ISO 6709 component at p: sign, `deg_digits` digits of degrees,
// then 0, 2 or 4 more integer digits (minutes, seconds) and a fraction.
bool component(const char*& p, const char* end, int deg_digits, double* out)
{
    if (p >= end || (*p != '+' && *p != '-'))
        return false;
    const bool neg = *p++ == '-';
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    const int int_digits = int(p - start);
    double frac = 0, scale = 0.1;
    if (p < end && *p == '.') {
        ++p;
        // Digits after the fifteenth are stepped over without being added, so that the cursor
        // still ends behind the whole number, where the next component must start.
        for (int n = 0; p < end && *p >= '0' && *p <= '9'; ++p, ++n) {
            if (n < 15)
                frac += (*p - '0') * scale;
            scale /= 10;
        }
    }
    auto num = [&](int from, int count) {
        double v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + (start[i] - '0');
        return v;
    };
    double v;
    // The fraction belongs to the smallest unit present: with two degree digits, "+3747.5" is 37 +
    // 47.5 / 60, about 37.7917. The sign is applied last, so minutes count in the same direction
    // as the degrees: "-3730" is -37.5, not -36.5.
    if (int_digits == deg_digits)
        v = num(0, deg_digits) + frac;
    else if (int_digits == deg_digits + 2)
        v = num(0, deg_digits) + (num(deg_digits, 2) + frac) / 60.0;
    else if (int_digits == deg_digits + 4)
        v = num(0, deg_digits) + num(deg_digits, 2) / 60.0 +
            (num(deg_digits + 2, 2) + frac) / 3600.0;
    else
        return false;
    *out = neg ? -v : v;
    return true;
}

} // namespace

bool iso6709_parse(const char* text, size_t len, GpsSample* fix)
{
    const char* p = text;
    const char* end = text + len;
    while (p < end && *p == ' ')
        ++p;
    double lat, lon;
    // Nothing is written to *fix until both coordinates have parsed and passed the range check.
    if (!component(p, end, 2, &lat) || !component(p, end, 3, &lon) ||
        !gps_coordinates_valid(lat, lon))
        return false;
    fix->latitude = lat;
    fix->longitude = lon;
    if (p < end && (*p == '+' || *p == '-')) {
        const bool neg = *p++ == '-';
        double alt = 0, scale = 1;
        bool point = false, any = false;
        // Altitude is a plain decimal with no minutes or seconds. A second point or any other
        // character ends it, so "+012.000/" gives 12 and stops at the slash.
        for (; p < end && ((*p >= '0' && *p <= '9') || (*p == '.' && !point)); ++p) {
            if (*p == '.') {
                point = true;
            } else if (point) {
                scale /= 10;
                alt += (*p - '0') * scale;
                any = true;
            } else {
                alt = alt * 10 + (*p - '0');
                any = true;
            }
        }
        // A sign with no digits after it sets no altitude, but the position still counts.
        if (any)
            gps_fix_set_altitude(fix, neg ? -alt : alt);
    }
    return true;
}

bool phone_location_read(const AVFormatContext* format, int64_t start_us, GpsTrack* track)
{
    if (!format)
        return false;
    static const char* keys[] = {"com.apple.quicktime.location.ISO6709", "location",
                                 "location-eng"};
    for (const char* key : keys) {
        const AVDictionaryEntry* e = av_dict_get(format->metadata, key, nullptr, 0);
        if (!e || !e->value)
            continue;
        GpsSample fix;
        // A text that does not parse leaves an issue in the track and the next key gets its turn.
        if (!iso6709_parse(e->value, std::strlen(e->value), &fix)) {
            gps_issue_add(track, 0,
                          std::string("location \"") + key + "\" is not an ISO 6709 position");
            continue;
        }
        fix.time_us = start_us;
        return gps_fix_add(track, fix);
    }
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    return phone_location_read(in.format, in.clock->first_us, found);
}
} // namespace

// A fixed place, when nothing gives a track.
extern const GpsSource gps_source_location = {"location", gps_source_has_format, read_source};
