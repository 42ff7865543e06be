/*
 * Turns video files and folders into one GPX document. trip_export_gpx expands the paths into a
 * file list, probes each file into a ClipInfo, may swap in an external track, counts what was
 * usable, then hands the clips to trip_group and the result to trip_write_gpx. The counts decide
 * the status before grouping starts, so with status 1 or 2 nothing has been written to out. Trips
 * refer to clips by index and the GPX parts point at tracks inside them, so the clip vector must
 * stay unchanged from grouping until the write returns.
 */
#include "trip_gpx.h"

#include "clip_external.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "clip_scan.h"
#include "gps/gpx_export.h"

namespace
{
std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Trip 2, 2024-05-01T08:12:33Z" (the start as UTC when it comes from GPS,
// as the camera's clock otherwise).
std::string TripName(size_t index, const Trip& trip, const ClipInfo& first)
{
    std::string name = "Trip " + std::to_string(index + 1);
    // Nineteen characters keep 2024-05-01T08:12:33 and drop the Z, which would claim UTC for a
    // camera's clock. A clip of unknown start gets the bare number.
    if (first.start_source == kStartFromGps)
        name += ", " + gps_format_utc(trip.start_us);
    else if (first.start_source != kStartUnknown)
        name += ", " + gps_format_utc(trip.start_us).substr(0, 19) + " (camera clock)";
    return name;
}
} // namespace

// Each trip must hold at least one clip, since front() is taken unchecked; trip_group returns no
// empty trip. A track's number is the trip's place in trips, so when the second of three has no
// fixes the names run Trip 1, Trip 3.
int trip_write_gpx(const std::vector<ClipInfo>& clips, const std::vector<Trip>& trips, FILE* out)
{
    std::vector<GpxTrackPart> parts;
    for (size_t t = 0; t < trips.size(); ++t) {
        GpxTrackPart part;
        part.name = TripName(t, trips[t], clips[trips[t].clips.front().clip]);
        for (const TripClip& c : trips[t].clips) {
            const GpsTrack* track = &clips[c.clip].track;
            // other is -1 without a second channel, so it is tested before the cast to size_t,
            // which would make a huge index of it.
            if (track->fixes.empty() && c.other >= 0)
                track = &clips[static_cast<size_t>(c.other)].track;
            if (!track->fixes.empty())
                part.segments.push_back(track);
        }
        if (!part.segments.empty())
            parts.push_back(std::move(part));
    }
    std::string name = parts.empty() || trips.empty()
                           ? std::string("Trips")
                           : FileName(clips[trips.front().clips.front().clip].path) +
                                 (parts.size() > 1 ? " and later" : "");
    return gps_write_gpx_tracks(parts, name, out);
}

ExportReport trip_export_gpx(const std::vector<std::string>& paths, FILE* out,
                             const ExternalTrackFile* external)
{
    ExportReport report;
    std::vector<std::string> files;
    for (const std::string& p : paths) {
        struct stat st;
        // A path that stat cannot read is kept as a file, so that clip_probe meets it and the
        // report can name it.
        if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (clip_scan_folder(p.c_str(), &files) < 0)
                report.lines.push_back(p + ": cannot read the folder");
        } else {
            files.push_back(p);
        }
    }
    // One entry per file in the same order: index i means the same clip in both vectors.
    std::vector<ClipInfo> clips(files.size());
    size_t readable = 0, tracked = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        clip_probe(files[i].c_str(), &clips[i]);
        if (!clips[i].playable && clips[i].track.fixes.empty()) {
            report.lines.push_back(files[i] + ": skipped: " + clips[i].error);
            continue;
        }
        ++readable;
        if (external && clips[i].playable) {
            std::string line;
            clip_use_external_track(*external, &clips[i], &line);
            report.lines.push_back(line);
        }
        if (clips[i].track.fixes.empty())
            report.lines.push_back(files[i] + ": no GPS track");
        else
            ++tracked;
    }
    // One line for what was left out, however many files.
    const size_t skipped = files.size() - readable, untracked = readable - tracked;
    if (skipped || untracked)
        report.lines.push_back("wayloom: " + std::to_string(files.size()) +
                               " video files: " + std::to_string(skipped) + " skipped, " +
                               std::to_string(untracked) + " without a GPS track");
    // Tested first: with nothing readable tracked is 0 too, and the tests below would give the
    // wrong cause.
    if (readable == 0) {
        report.status = 1;
        report.lines.push_back("wayloom: no video to read in " +
                               (paths.empty() ? std::string() : paths[0]));
        return report;
    }
    if (tracked == 0 && external) {
        report.status = 1;
        report.lines.push_back("wayloom: " + external->path + ": no fix within any of the clips");
        return report;
    }
    if (tracked == 0) {
        report.status = 2;
        report.lines.push_back("wayloom: none of the clips has a GPS track");
        return report;
    }
    // A clip whose video cannot play (cut short) still gives its track here.
    for (ClipInfo& c : clips)
        if (!c.playable && !c.track.fixes.empty())
            c.playable = true;
    // Needs the flags set just above, because trip_group leaves out moments without a playable
    // channel.
    const std::vector<Trip> trips = trip_group(&clips);
    if (trip_write_gpx(clips, trips, out) != 0) {
        report.status = 3;
        report.lines.push_back(std::string("wayloom: cannot write the GPX track: ") +
                               std::strerror(errno));
    }
    return report;
}

ExportReport trip_export_gpx(const std::vector<std::string>& paths, FILE* out)
{
    return trip_export_gpx(paths, out, nullptr);
}
