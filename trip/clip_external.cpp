#include "clip_external.h"

#include <utility>

bool clip_use_external_track(const ExternalTrackFile& file, ClipInfo* clip, std::string* message)
{
    ExternalClipMatch match;
    std::shared_ptr<TrackCursor> cursor =
        external_track_clip_cursor(file, clip->path.c_str(), &match);
    if (message)
        *message = match.message;
    if (!cursor)
        return false;
    // The fixes carry UTC: the clip's start by them, as for a camera's own GPS.
    const GpsFix& first = match.track.fixes.front();
    clip->has_gps_start = true;
    clip->gps_start_us = gps_sub_sat(first.utc_us, first.time_us);
    clip->track = std::move(match.track);
    clip->cursor = std::move(cursor);
    return true;
}
