/*
 * Keeps a place in a list of clips grouped into trips and works out from it what to play, what the
 * title says and what the map needs. The groups refer to clips by index into clips_, so both lists
 * are replaced or cleared together. trip_ and clip_ locate the clip; channel_ outlives moves
 * between clips, so it is reduced modulo the clip's channel count wherever it picks one. With no
 * trip loaded, queries return null, false or something empty.
 */
#include "trip_session.h"

#include "gps/track_cursor.h"
#include "track_click.h"

#include <ctime>

namespace
{
std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string TripTimeText(int64_t us, bool utc)
{
    // Whole seconds only: 1714551153900000 becomes 1714551153, shown as 08:12:33 in UTC.
    time_t t = static_cast<time_t>(us / 1000000);
    struct tm parts;
    // A camera's own time already is wall-clock time, so gmtime_r formats it without adding a zone
    // offset.
    if (utc)
        localtime_r(&t, &parts);
    else
        gmtime_r(&t, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

void TripSession::SetClips(std::vector<ClipInfo> clips)
{
    // Taken before clips_ is replaced: old indices mean nothing in the new list, so only the path
    // can find the clip again.
    const std::string was = CurrentPath();
    clips_ = std::move(clips);
    trips_ = trip_group(&clips_);
    trip_ = clip_ = 0;
    if (!was.empty() && SelectPath(was))
        return;
    // Reached when nothing was current or its path is gone; on success SelectPath has set the
    // channel itself.
    channel_ = 0;
}

void TripSession::Clear()
{
    clips_.clear();
    trips_.clear();
    trip_ = clip_ = 0;
    channel_ = 0;
}

const ClipInfo* TripSession::CurrentClip() const
{
    if (!Active() || clip_ >= trips_[trip_].clips.size())
        return nullptr;
    const TripClip& c = trips_[trip_].clips[clip_];
    // channel_ may exceed this clip's count: 2, chosen on a clip with three channels, picks
    // channels[0] on one with two.
    if (c.channels.size() > 1)
        return &clips_[c.channels[channel_ % c.channels.size()]];
    return &clips_[c.clip];
}

std::vector<size_t> TripSession::CurrentChannels() const
{
    std::vector<size_t> out;
    if (!Active() || clip_ >= trips_[trip_].clips.size())
        return out;
    const TripClip& c = trips_[trip_].clips[clip_];
    const size_t n = c.channels.size();
    // Starts at the played channel and wraps round: with three channels and channel_ 1 the order
    // is 1, 2, 0.
    for (size_t k = 0; k < n; ++k)
        out.push_back(c.channels[(channel_ + k) % n]);
    if (out.empty())
        out.push_back(c.clip);
    return out;
}

std::vector<size_t> TripSession::CurrentUnplayable() const
{
    if (!Active() || clip_ >= trips_[trip_].clips.size())
        return {};
    return trips_[trip_].clips[clip_].unplayable;
}

std::string TripSession::CurrentPath() const
{
    const ClipInfo* c = CurrentClip();
    return c ? c->path : "";
}

bool TripSession::Step(int delta)
{
    if (!Active())
        return false;
    // Signed, so that one step back from clip 0 gives -1 and is refused instead of wrapping to a
    // huge index.
    long to = static_cast<long>(clip_) + delta;
    if (to < 0 || to >= static_cast<long>(trips_[trip_].clips.size()))
        return false;
    clip_ = static_cast<size_t>(to);
    return true;
}

bool TripSession::SelectTrip(size_t index)
{
    if (index >= trips_.size() || trips_[index].clips.empty())
        return false;
    // channel_ is left alone, so the chosen channel carries over to the new trip.
    trip_ = index;
    clip_ = 0;
    return true;
}

bool TripSession::SelectPath(const std::string& path)
{
    for (size_t t = 0; t < trips_.size(); ++t)
        for (size_t i = 0; i < trips_[t].clips.size(); ++i) {
            const TripClip& c = trips_[t].clips[i];
            // The k == 0 case gives a clip with an empty channel list one pass, which compares
            // c.clip instead.
            for (size_t k = 0; k < c.channels.size() || k == 0; ++k) {
                const size_t index = c.channels.empty() ? c.clip : c.channels[k];
                if (clips_[index].path != path)
                    continue;
                trip_ = t;
                clip_ = i;
                channel_ = k;
                return true;
            }
        }
    return false;
}

bool TripSession::HasOtherChannel() const
{
    return Active() && clip_ < trips_[trip_].clips.size() && trips_[trip_].clips[clip_].other >= 0;
}

bool TripSession::ToggleChannel()
{
    if (!HasOtherChannel())
        return false;
    // Reduced before adding, so the step starts from the channel CurrentClip shows: a leftover 2
    // on a two-channel clip counts as 0 and moves to 1.
    channel_ = (channel_ % trips_[trip_].clips[clip_].channels.size()) + 1;
    channel_ %= trips_[trip_].clips[clip_].channels.size();
    return true;
}

std::string TripSession::TitleText() const
{
    const ClipInfo* c = CurrentClip();
    if (!c)
        return "";
    const Trip& trip = trips_[trip_];
    const ClipInfo& first = clips_[trip.clips.front().clip];
    std::string text = FileName(c->path) + " " + std::to_string(clip_ + 1) + "/" +
                       std::to_string(trip.clips.size());
    // The start belongs to the trip, so the first clip's source, not the current clip's, decides
    // how it is shown.
    if (first.start_source != kStartUnknown)
        text += " \u00b7 " + TripTimeText(trip.start_us, first.start_source == kStartFromGps);
    return text;
}

bool TripSession::NearestMoment(double longitude, double latitude, size_t* clip_in_trip,
                                int64_t* picture_us) const
{
    if (!Active())
        return false;
    bool found = false;
    double best = 0;
    const std::vector<TripClip>& clips = trips_[trip_].clips;
    for (size_t k = 0; k < clips.size(); ++k) {
        // The channel whose fixes the trip's line shows (TripFixes).
        const TripClip& c = clips[k];
        // Must choose the same track as TripFixes, or a click would be matched against points that
        // are not on the drawn line.
        const ClipInfo& info = clips_[c.clip].track.fixes.empty() && c.other >= 0
                                   ? clips_[static_cast<size_t>(c.other)]
                                   : clips_[c.clip];
        double metres = 0;
        const ptrdiff_t i = NearestFix(info.track.fixes, longitude, latitude, &metres);
        // A negative index means no fix here; on equal distances the earlier clip stays. The
        // outputs are written only for a better match, so they stay untouched when false is
        // returned.
        if (i < 0 || (found && metres >= best))
            continue;
        found = true;
        best = metres;
        *clip_in_trip = k;
        *picture_us = info.track.fixes[static_cast<size_t>(i)].time_us +
                      (info.cursor ? track_cursor_shift(*info.cursor) : 0);
    }
    return found;
}

std::vector<GpsFix> TripSession::TripFixes() const
{
    std::vector<GpsFix> fixes;
    if (!Active())
        return fixes;
    for (const TripClip& c : trips_[trip_].clips) {
        // The other channel stands in only when the clip's own track is empty; the two are never
        // merged, which would double the points.
        const GpsTrack& track = clips_[c.clip].track.fixes.empty() && c.other >= 0
                                    ? clips_[static_cast<size_t>(c.other)].track
                                    : clips_[c.clip].track;
        fixes.insert(fixes.end(), track.fixes.begin(), track.fixes.end());
    }
    return fixes;
}
