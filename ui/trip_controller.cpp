#include "trip_controller.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "gps/demuxer.h"
#include "platform/shell.h"
#include "resource.h"

namespace
{
// "lon,lat;lon,lat;...": the trip's points as one argument of one page call.
std::string TrackText(const std::vector<GpsFix>& fixes)
{
    std::string text;
    text.reserve(fixes.size() * 24);
    char one[64];
    for (const GpsFix& f : fixes) {
        std::snprintf(one, sizeof one, "%s%.6f,%.6f", text.empty() ? "" : ";", f.longitude,
                      f.latitude);
        text += one;
    }
    return text;
}
} // namespace

void CTripController::Open(CWnd* window, const std::vector<std::string>& paths, bool from_outside)
{
    from_outside_ = from_outside;
    trip_.Clear();
    clips_read_.clear();
    track_text_.clear();
    start_pending_ = true;
    scan_ = StartTripScan(window, WM_TRIP_CLIPS, paths);
}

void CTripController::TakeBatch(unsigned scan, TripScanBatch* batch)
{
    if (!batch || scan != scan_)
        return;
    for (ClipInfo& c : batch->clips) {
        host_.TripClipRead(&c);
        clips_read_.push_back(std::move(c));
    }
    trip_.SetClips(clips_read_);
    if (trip_.Active()) {
        from_outside_ = false;
        if (start_pending_) {
            start_pending_ = false;
            trip_.SelectTrip(0);
            PlayClip();
        }
        SendTrack();
        host_.TripChanged();
        return;
    }
    if (!batch->last)
        return;
    start_pending_ = false;
    // Named on standard error; from the command line it is the program's
    // failure too (status 1, as for a file that cannot be played).
    if (batch->videos_found == 0)
        std::fprintf(stderr, "wayloom: %s: no video files in it\n", batch->empty_folder.c_str());
    else
        std::fprintf(stderr, "wayloom: none of the video files can be played\n");
    if (from_outside_)
        host_.TripFromOutsideFailed();
    from_outside_ = false;
    AfxMessageBox(batch->videos_found == 0 ? "该文件夹中没有视频文件！"
                                           : "没有可以播放的视频文件！",
                  MB_OK | MB_ICONWARNING);
}

void CTripController::ReadClipsAgain()
{
    if (clips_read_.empty())
        return;
    for (ClipInfo& clip : clips_read_)
        host_.TripClipRead(&clip);
    trip_.SetClips(clips_read_);
    SendTrack();
}

void CTripController::SendTrack()
{
    std::string text = TrackText(trip_.TripFixes());
    if (text == track_text_)
        return;
    track_text_ = text;
    if (!text.empty())
        host_.TripShowTrack(text);
}

bool CTripController::PlayClip(int direction)
{
    // A clip deleted (or its card pulled) after the scan is skipped as an
    // unplayable clip is, named on standard error, in the direction the trip
    // goes; with none left there, the trip stays where it was.
    std::string path = trip_.CurrentPath();
    int steps = 0;
    while (!path.empty()) {
        const int err = demuxer_check_path(path.c_str());
        if (err == 0)
            break;
        char text[256];
        demuxer_error_text(err, text, sizeof text);
        std::fprintf(stderr, "wayloom: %s: skipped: %s\n", path.c_str(), text);
        if (direction == 0 || !trip_.Step(direction)) {
            path.clear();
            break;
        }
        ++steps;
        path = trip_.CurrentPath();
    }
    if (path.empty()) {
        if (direction == 0)
            trip_.ToggleChannel();
        while (steps-- > 0)
            trip_.Step(-direction);
        return false;
    }
    if (host_.TripPlaybackStopped()) {
        host_.TripPlayNow(path);
    } else {
        switch_pending_ = true;
        host_.TripStopForSwitch();
    }
    return true;
}

bool CTripController::Step(int delta)
{
    if (!trip_.Active() || !trip_.Step(delta))
        return false;
    if (!PlayClip(delta))
        trip_.Step(-delta); // none left that way: the clip playing stays
    return true;
}

void CTripController::SwitchChannel(int position_ms)
{
    const ClipInfo* was = trip_.CurrentClip();
    const int64_t was_start = was ? was->start_us : 0;
    if (!trip_.Active() || !trip_.ToggleChannel())
        return;
    // The next channel starts at the moment this one shows: its own time is
    // that much less as it began later.
    if (position_ms >= 0) {
        const ClipInfo* now = trip_.CurrentClip();
        const int64_t later_ms = now ? (now->start_us - was_start) / 1000 : 0;
        position_ms = std::max<int>(1, position_ms - int(later_ms));
    }
    seek_ms_.store(position_ms);
    PlayClip(0);
}

bool CTripController::Continue(bool user_stopped)
{
    if (!trip_.Active())
        return false;
    if (switch_pending_) {
        switch_pending_ = false;
        PlayClip();
        return true;
    }
    // The clip played to its end: the next of the trip follows at once.
    if (!user_stopped && trip_.CurrentPath() == host_.TripPlayingPath() && trip_.Step(1)) {
        trace_continues_ = true;
        if (!PlayClip())
            trip_.Step(-1); // the rest is gone: the trip ends on its last clip
        trace_continues_ = false;
        return true;
    }
    return false;
}

bool CTripController::TakeTraceContinues()
{
    const bool continues = trace_continues_;
    trace_continues_ = false;
    return continues;
}

std::string CTripController::NextPath(const std::string& playing)
{
    if (!Plays(playing) || !trip_.Step(1))
        return "";
    std::string next = trip_.CurrentPath();
    trip_.Step(-1);
    return next;
}
