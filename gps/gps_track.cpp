#include "gps_track.h"

#include "gps_file.h"
#include "nmea_box.h"
#include "novatek.h"
#include "sidecar.h"
#include "track_streams.h"
#include "video_clock.h"

#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Makes `found` the track, after the issues met in the sources tried before.
void adopt_track(GpsTrack* track, GpsTrack&& found)
{
    const std::vector<GpsIssue> own = std::move(found.issues);
    found.issues = std::move(track->issues);
    gps_issues_append(&found, own);
    *track = std::move(found);
}

bool read_novatek(const GpsFile* file, const VideoClock& clock, GpsTrack* track)
{
    std::vector<NovatekBlock> blocks;
    GpsTrack found;
    if (!novatek_read_index(file, &blocks, &found) || blocks.empty())
        novatek_scan_mdat(file, &blocks);
    novatek_read_blocks(
        file, blocks,
        [&](const NovatekBlock& b) {
            int64_t t;
            if (video_clock_time_after(clock, b.offset, &t))
                return t;
            return gps_add_sat(clock.first_us, b.index * 1000000);
        },
        &found);
    if (found.fixes.empty()) {
        gps_issues_append(track, found.issues);
        return false;
    }
    found.source = "novatek";
    adopt_track(track, std::move(found));
    return true;
}

}  // namespace

size_t gps_track_collect(const char* path, const AVFormatContext* format, GpsTrack* track)
{
    *track = GpsTrack{};
    if (!path)
        return 0;
    if (!track_streams_read(path, format, track)) {
        VideoClock clock;
        video_clock_build(format, &clock);
        GpsFile file;
        bool found = false;
        // Box layouts live in ISO/QuickTime files only; other containers
        // are not walked as boxes.
        const bool iso = !format || !format->iformat || !format->iformat->name ||
                         std::strstr(format->iformat->name, "mov") ||
                         std::strstr(format->iformat->name, "mp4");
        if (iso && gps_file_open(&file, path) == 0) {
            found = read_novatek(&file, clock, track);
            if (!found) {
                GpsTrack box;
                if (nmea_box_read(&file, &box) && !box.fixes.empty()) {
                    box.source = "nmea-box";
                    adopt_track(track, std::move(box));
                    found = true;
                } else {
                    gps_issues_append(track, box.issues);
                }
            }
            gps_file_close(&file);
        }
        if (!found) {
            std::string sidecar;
            GpsTrack side;
            if (sidecar_read(path, clock.first_us, &side, &sidecar))
                adopt_track(track, std::move(side));
        }
    }
    gps_fixes_sort(&track->fixes);
    return track->fixes.size();
}

void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points,
                    int32_t* count)
{
    *points = nullptr;
    *count = 0;
    GpsTrack track;
    const size_t n = gps_track_collect(path, format, &track);
    if (n == 0)
        return;
    auto* out = static_cast<GpsPoint*>(std::malloc(n * sizeof(GpsPoint)));
    if (!out)
        return;  // out of memory: the file still plays, without a track
    for (size_t i = 0; i < n; ++i) {
        out[i].latitude = static_cast<float>(track.fixes[i].latitude);
        out[i].longitude = static_cast<float>(track.fixes[i].longitude);
        out[i].time_us = track.fixes[i].time_us;
    }
    *points = out;
    *count = static_cast<int32_t>(n);
}
