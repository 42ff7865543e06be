// A phone's track as the tests of a track from another device write it: one
// drive in GPX, NMEA ($GPRMC) or CSV, the same fixes in each. 29 fixes every
// 0.5 s from hh:29:58 to hh:30:12 UTC on 2024-03-09, north-east from 48.1 N
// 11.5 E in steps of 0.0001 degrees of each. Pure functions.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>

namespace wayloom_test
{

constexpr int kPhoneFixes = 29;

enum class PhoneFormat { kGpx, kNmea, kCsv };

// Fix k's time of day in seconds, and its position.
inline double PhoneSecond(int hour, int k)
{
    return hour * 3600.0 + 29 * 60 + 58 + k * 0.5;
}
inline double PhoneLatitude(int k)
{
    return 48.1 + k * 0.0001;
}
inline double PhoneLongitude(int k)
{
    return 11.5 + k * 0.0001;
}

// The track of `fixes` fixes (more run on the same way every 0.5 s).
inline std::string PhoneTrack(PhoneFormat format, int hour, int fixes = kPhoneFixes)
{
    std::string text = format == PhoneFormat::kGpx
                           ? "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                             "creator=\"phone\"><trk><trkseg>\n"
                       : format == PhoneFormat::kCsv ? "time,lat,lon\n"
                                                     : "";
    for (int k = 0; k < fixes; ++k) {
        const double t = PhoneSecond(hour, k);
        const int h = static_cast<int>(t / 3600), m = static_cast<int>(std::fmod(t, 3600) / 60);
        const double s = std::fmod(t, 60.0);
        char line[200];
        if (format == PhoneFormat::kGpx) {
            std::snprintf(line, sizeof line,
                          "<trkpt lat=\"%.6f\" lon=\"%.6f\"><time>2024-03-09T%02d:%02d:%06.3fZ"
                          "</time></trkpt>\n",
                          PhoneLatitude(k), PhoneLongitude(k), h, m, s);
        } else if (format == PhoneFormat::kCsv) {
            std::snprintf(line, sizeof line, "2024-03-09T%02d:%02d:%06.3fZ,%.6f,%.6f\n", h, m, s,
                          PhoneLatitude(k), PhoneLongitude(k));
        } else {
            char body[160];
            std::snprintf(body, sizeof body,
                          "GPRMC,%02d%02d%05.2f,A,48%07.4f,N,011%07.4f,E,0.0,45.0,090324,,", h, m,
                          s, (PhoneLatitude(k) - 48) * 60, (PhoneLongitude(k) - 11) * 60);
            unsigned sum = 0;
            for (const char* p = body; *p; ++p)
                sum ^= static_cast<unsigned char>(*p);
            std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
        }
        text += line;
    }
    if (format == PhoneFormat::kGpx)
        text += "</trkseg></trk></gpx>\n";
    return text;
}

} // namespace wayloom_test
