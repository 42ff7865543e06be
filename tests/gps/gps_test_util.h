// Helpers shared by the GPS tests: fixture paths, the known drive the fixtures
// were made from, and exiftool as an independent reader.
#pragma once
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export_report.h"
#include "tests/support/shell_output.h"
#include "tests/support/slurp.h"

namespace gps_test
{

inline std::string fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/gps/" + name;
}

// The drive at 10 Hz: index = round(t * 10).
struct KnownPoint {
    double latitude, longitude;
    bool valid;
};

inline const std::vector<KnownPoint>& known_track()
{
    static const std::vector<KnownPoint> track = [] {
        std::vector<KnownPoint> out;
        std::ifstream in(fixture("known_track.csv"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            double t, lat, lon;
            int valid;
            if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%d", &t, &lat, &lon, &valid) == 4)
                out.push_back({lat, lon, valid != 0});
        }
        return out;
    }();
    return track;
}

// Runs a command and returns its standard output (its exit status in *status).
inline std::string run(const std::string& command, int* status = nullptr)
{
    return wayloom_test::ShellOutput(command, status);
}

// All a temporary file holds (an export's standard output or error); closes it.
using wayloom_test::slurp;

// An export's lines as the command line prints them on standard error.
inline std::string report_text(const ExportReport& report)
{
    std::string s;
    for (const std::string& line : report.lines)
        s += line + "\n";
    return s;
}

inline bool have_exiftool()
{
    int status = -1;
    run("exiftool -ver >/dev/null 2>&1", &status);
    return status == 0;
}

// One fix as exiftool reports it. Speed is in exiftool's unit for the
// layout (km/h for dash-cam layouts, m/s for GPMF); has_* false when it does
// not report the value for that fix.
struct LatLon {
    double latitude, longitude;
    bool has_speed = false, has_track = false, has_altitude = false;
    double speed = 0, track = 0, altitude = 0;
};

// Every fix exiftool extracts with `-ee -n`, in document order. ExifTool
// reports a void 1B (NMEA) Novatek record as 0, 0; those are left out, as we
// drop void fixes. `raw` reads the GPSLatitudeRaw/GPSLongitudeRaw tags
// (GPMF GPRI, shown with -u).
inline std::vector<LatLon> exiftool_fixes(const std::string& path, bool raw = false)
{
    const std::string sfx = raw ? "Raw" : "";
    const std::string out =
        run("exiftool -ee -n -G3 -a -s" + std::string(raw ? " -u" : "") + " -GPSLatitude" + sfx +
            " -GPSLongitude" + sfx + " -GPSSpeed" + sfx + " -GPSTrack" + sfx + " -GPSAltitude" +
            sfx + " '" + path + "' 2>/dev/null");
    struct Doc {
        std::vector<double> lat, lon, speed, track, alt;
    };
    std::map<int, Doc> docs;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int doc = 0;
        if (line.compare(0, 4, "[Doc") == 0)
            doc = std::atoi(line.c_str() + 4);
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos)
            continue;
        const double v = std::atof(line.c_str() + colon + 3);
        auto is = [&](const char* tag) {
            return line.find(std::string(" ") + tag + sfx + " ") != std::string::npos;
        };
        if (is("GPSLatitude"))
            docs[doc].lat.push_back(v);
        else if (is("GPSLongitude"))
            docs[doc].lon.push_back(v);
        else if (is("GPSSpeed"))
            docs[doc].speed.push_back(v);
        else if (is("GPSTrack"))
            docs[doc].track.push_back(v);
        else if (is("GPSAltitude"))
            docs[doc].alt.push_back(v);
    }
    std::vector<LatLon> fixes;
    for (auto& d : docs) {
        const Doc& x = d.second;
        for (size_t i = 0; i < x.lat.size() && i < x.lon.size(); ++i) {
            if (x.lat[i] == 0 && x.lon[i] == 0)
                continue;
            LatLon f{x.lat[i], x.lon[i]};
            if (x.speed.size() == x.lat.size()) {
                f.has_speed = true;
                f.speed = x.speed[i];
            }
            if (x.track.size() == x.lat.size()) {
                f.has_track = true;
                f.track = x.track[i];
            }
            if (x.alt.size() == x.lat.size()) {
                f.has_altitude = true;
                f.altitude = x.alt[i];
            }
            fixes.push_back(f);
        }
    }
    return fixes;
}

// `text` (a fixture file name, a case's description) as a test name: every
// character other than a letter or digit becomes '_'.
inline std::string test_name(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

} // namespace gps_test
