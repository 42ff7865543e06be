/*
 * Picks the part of a separately recorded track that falls within a clip and builds a cursor from
 * it. The track file is loaded once and then only read, so one load can serve several clips.
 * Matching needs the clip's start stamp and its length; it tries the stamp as UTC first and as
 * local time only when that finds nothing. Success and failure alike leave a one-line message for
 * the user.
 */
#include "external_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>

#include "external_track.h"
#include "gpx_export.h"
#include "media/media_open.h"
#include "video_start.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The clip's length in microseconds from its container, or from its longest
// stream when the container gives none; 0 when unknown.
int64_t clip_duration_us(const AVFormatContext* format)
{
    if (!format)
        return 0;
    // The container's duration is already in AV_TIME_BASE units, which are microseconds, so it
    // needs no rescaling.
    if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
        return format->duration;
    int64_t longest = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        // A stream counts in its own time base: 900000 ticks of 1/90000 s become 10000000 us. A
        // zero denominator would make the rescale meaningless, so such a stream is passed over.
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE && st->time_base.den > 0)
            longest = std::max(longest, av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

std::string seconds_text(int64_t us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(us) / 1e6);
    return text;
}

} // namespace

bool external_track_load(const char* path, ExternalTrackFile* out, std::string* error)
{
    // The path is stored before the read so that the failure message can name it, even when it is
    // null or empty.
    out->path = path ? path : "";
    out->utc = GpsTrack();
    std::string why;
    if (!path || !*path || !external_track_read(path, &out->utc, &why)) {
        *error = "wayloom: " + out->path + ": " + (why.empty() ? "no fixes with a time" : why);
        out->utc = GpsTrack();
        return false;
    }
    return true;
}

int64_t external_local_stamp_to_utc(int64_t stamp_us)
{
    // Whole seconds through the C library's zone rules, the fraction kept.
    int64_t seconds = stamp_us / 1000000;
    // Division truncates toward zero, so a stamp before 1970 leaves a negative fraction: -1500000
    // gives -1 s and -500000 us, corrected below to -2 s and 500000 us.
    int64_t fraction = stamp_us % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    // gmtime_r recovers the clock fields the camera wrote, and mktime reads the same fields in the
    // machine's zone. With the zone two hours ahead of UTC, a stamp of 12:00 becomes 10:00 UTC.
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields;
    if (!gmtime_r(&t, &fields))
        return stamp_us;
    // A negative value makes mktime work out itself whether daylight saving applied on that date.
    fields.tm_isdst = -1;
    const time_t local = mktime(&fields);
    // On failure the stamp comes back unchanged, which the matcher takes as having no second
    // reading to try.
    if (local == static_cast<time_t>(-1))
        return stamp_us;
    return static_cast<int64_t>(local) * 1000000 + fraction;
}

bool external_track_match(const ExternalTrackFile& file, const AVFormatContext* format,
                          const char* clip_path, ExternalClipMatch* out)
{
    *out = ExternalClipMatch();
    const std::string clip = clip_path ? clip_path : "";
    const std::string prefix = "wayloom: " + file.path + ": ";
    int64_t stamp_us = 0;
    if (!gps_video_start_utc(format, clip, &stamp_us)) {
        out->message = prefix + "no fix within " + clip +
                       " (the clip gives no start time: no creation time, no time in its name)";
        return false;
    }
    // Without a length there is no end to the range of fixes, so an unknown duration is refused
    // rather than guessed.
    const int64_t duration_us = clip_duration_us(format);
    if (duration_us <= 0) {
        out->message = prefix + "no fix within " + clip + " (its length is unknown)";
        return false;
    }
    external_track_for_clip(file.utc, stamp_us, duration_us, &out->track);
    out->clip_start_utc_us = stamp_us;
    if (out->track.fixes.empty()) {
        const int64_t local_us = external_local_stamp_to_utc(stamp_us);
        // Equal stamps mean local time is UTC at that moment, and a second search would find the
        // same nothing.
        if (local_us != stamp_us) {
            external_track_for_clip(file.utc, local_us, duration_us, &out->track);
            if (!out->track.fixes.empty()) {
                out->clip_start_utc_us = local_us;
                out->local_time = true;
            }
        }
    }
    if (out->track.fixes.empty()) {
        const auto& fixes = file.utc.fixes;
        std::string span = fixes.empty()
                               ? std::string("the track has no fix")
                               : "the track runs " + gps_format_utc(fixes.front().utc_us) + " to " +
                                     gps_format_utc(fixes.back().utc_us);
        out->message = prefix + "no fix within " + clip + " (it starts " +
                       gps_format_utc(stamp_us) + " and runs " + seconds_text(duration_us) + "; " +
                       span + ")";
        // Drops the source name the search has set, so a failed match returns an empty track.
        out->track = GpsTrack();
        return false;
    }
    // Replaces the format name set by the reader, such as "GPX", with the name of the track file.
    out->track.source = base_name(file.path);
    out->message = "wayloom: " + file.path + ": " + std::to_string(out->track.fixes.size()) +
                   " fixes for " + clip + ", its start " + gps_format_utc(out->clip_start_utc_us) +
                   (out->local_time ? " (the camera's clock read as local time)"
                                    : " (the camera's clock read as UTC)");
    return true;
}

std::shared_ptr<TrackCursor> external_track_clip_cursor(const ExternalTrackFile& file,
                                                        const char* clip_path,
                                                        ExternalClipMatch* match)
{
    AVFormatContext* format = nullptr;
    const int ret = media_open_input(&format, clip_path, nullptr, nullptr);
    if (ret < 0) {
        char why[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
        media_error_text(ret, why, sizeof why);
        *match = ExternalClipMatch();
        match->message = std::string("wayloom: cannot read ") + clip_path + ": " + why;
        return nullptr;
    }
    std::shared_ptr<TrackCursor> cursor;
    if (external_track_match(file, format, clip_path, match)) {
        // The exception is caught here so that control still reaches the close below; otherwise
        // the open input would leak. A null cursor then gets its own message, replacing the
        // success line the match wrote.
        try {
            cursor = track_cursor_make(match->track, format, clip_path,
                                       static_cast<int64_t>(std::time(nullptr)) * 1000000);
        } catch (const std::bad_alloc&) {
            cursor = nullptr;
        }
        if (!cursor)
            match->message = "wayloom: " + file.path + ": out of memory for the track";
    }
    avformat_close_input(&format);
    return cursor;
}
