/*
 * Reads an NMEA log named ".gps" beside the video and places its fixes by their prefix times where
 * they have them. The video's own name is tried first, then one shared by two cameras. Parsing
 * goes into a separate track, which replaces the caller's only when it holds fixes.
 */
#include "sidecar_gps.h"

#include "gps_sources.h"

#include "gps_file.h"
#include "nmea.h"

#include <vector>

namespace
{

constexpr size_t kMaxSidecar = 64 << 20;

} // namespace

void sidecar_gps_parse(const char* text, size_t len, int64_t start_us, GpsTrack* track)
{
    std::vector<NmeaFix> fixes;
    nmea_parse_text(text, len, 1, &fixes, track);
    bool have_origin = false;
    int64_t origin_ms = 0, last_us = start_us;
    bool first = true;
    for (const NmeaFix& f : fixes) {
        int64_t t;
        if (f.has_prefix) {
            // The first prefix seen becomes the zero point: prefixes of 5000 and 7000 ms land at
            // start_us and 2 s later.
            if (!have_origin) {
                origin_ms = f.prefix_ms;
                have_origin = true;
            }
            t = gps_add_sat(start_us, gps_sub_sat(f.prefix_ms, origin_ms) * 1000);
        } else {
            // A fix without a prefix comes one second after the one before it, whichever way that
            // one was timed.
            t = first ? start_us : gps_add_sat(last_us, 1000000);
        }
        first = false;
        last_us = t;
        gps_fix_add(track, nmea_gps_fix(f, t));
    }
}

std::string sidecar_gps_name(const std::string& video, bool shared)
{
    std::string base = video;
    const size_t slash = base.rfind('/');
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    if (shared) {
        // "..._NF" / "..._NR": the camera letter goes, the mode letter stays.
        const size_t n = base.size();
        // "clip_NF" becomes "clip_N.gps". A name without this ending has no shared form, and the
        // empty result tells the caller to skip it.
        if (n < 3 || base[n - 3] != '_' || (base[n - 1] != 'F' && base[n - 1] != 'R'))
            return std::string();
        base.resize(n - 1);
    }
    return base + ".gps";
}

bool sidecar_gps_read(const char* video_path, int64_t start_us, GpsTrack* track)
{
    for (bool shared : {false, true}) {
        const std::string path = sidecar_gps_name(video_path, shared);
        if (path.empty() || path == video_path)
            continue;
        std::vector<uint8_t> data;
        if (gps_file_read_head(path.c_str(), kMaxSidecar, GpsFileHead::First, &data) != 0)
            continue;
        GpsTrack found;
        sidecar_gps_parse(reinterpret_cast<const char*>(data.data()), data.size(), start_us,
                          &found);
        // A log without fixes leaves *track untouched and lets the shared name be tried.
        if (!found.fixes.empty()) {
            found.source = "sidecar.gps";
            *track = std::move(found);
            return true;
        }
    }
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    return sidecar_gps_read(in.path, in.clock->first_us, found);
}
} // namespace

extern const GpsSource gps_source_sidecar_gps = {"sidecar.gps", gps_source_always, read_source};
