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

namespace gps_test {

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

// Runs a command and returns its standard output.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int st = pclose(p);
    if (status)
        *status = st;
    return out;
}

inline bool have_exiftool()
{
    int status = -1;
    run("exiftool -ver >/dev/null 2>&1", &status);
    return status == 0;
}

struct LatLon {
    double latitude, longitude;
};

// Every fix exiftool extracts with `-ee -n`, in document order. ExifTool
// reports a void 1B (NMEA) Novatek record as 0, 0; those are left out, as we
// drop void fixes.
inline std::vector<LatLon> exiftool_fixes(const std::string& path)
{
    const std::string out =
        run("exiftool -ee -n -G3 -a -s -GPSLatitude -GPSLongitude '" + path + "' 2>/dev/null");
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> docs;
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
        if (line.find(" GPSLatitude ") != std::string::npos)
            docs[doc].first.push_back(v);
        else if (line.find(" GPSLongitude ") != std::string::npos)
            docs[doc].second.push_back(v);
    }
    std::vector<LatLon> fixes;
    for (auto& d : docs)
        for (size_t i = 0; i < d.second.first.size() && i < d.second.second.size(); ++i)
            if (d.second.first[i] != 0 || d.second.second[i] != 0)
                fixes.push_back({d.second.first[i], d.second.second[i]});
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

}  // namespace gps_test
