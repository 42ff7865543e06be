#include "gps_track_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "gps/demuxer.h"
#include "gps/track_cursor.h"
#include "gps/track_rules.h"
#include "platform/shell.h"

namespace
{
// Guards track_window: a worker uses the window only while holding it, so the
// window can withdraw before it is destroyed.
std::mutex track_window_lock;
TrackWindow* track_window = nullptr;
} // namespace

void SetTrackWindow(TrackWindow* window)
{
    std::lock_guard<std::mutex> lock(track_window_lock);
    track_window = window;
}

int WholeTraceThread(void*)
{
    std::lock_guard<std::mutex> lock(track_window_lock);
    if (track_window)
        track_window->RequestWholeTrace();
    return 0;
}

namespace
{

// Offers the fixes of the trace to the window in one bracket, each piece of
// the track (after a gap or a jump) begun anew, then starts the worker that
// asks for the whole trace.
void SendTrack(TrackWindow* window, const TrackCursor& track)
{
    // One bracket around the whole track: the window can send the points in
    // one exchange with the page instead of one round trip each. They are on
    // the page before the worker below exists.
    window->BeginTrackPoints();
    const TelemetryTrack& t = track.track;
    for (size_t k = 0; k < t.kept.size(); ++k) {
        const size_t i = t.kept[k];
        if (k > 0 && t.roles[i] == TraceRole::kNewPiece)
            window->BeginTrackPiece();
        window->AddTrackPoint(static_cast<float>(t.fixes[i].longitude),
                              static_cast<float>(t.fixes[i].latitude));
    }
    window->EndTrackPoints();
    // Detached: it only posts a message, under the window lock above.
    try {
        std::thread(WholeTraceThread, nullptr).detach();
    } catch (const std::system_error&) {
        // Without the worker the whole trace is not drawn; nothing to report.
    }
}

} // namespace

void TrackWindow::ShowOpenFailed(const char*, const char*)
{
    AfxMessageBox(MSG_TRACK_OPEN_FAILED, MB_OK);
}

int LoadGpsTrack(TrackWindow* window, const std::string& path)
{
    SetTrackWindow(window);
    DemuxerContext* ctx = nullptr;
    const int err = demuxer_open(&ctx, path.c_str(), nullptr, nullptr);
    if (err < 0) {
        char why[AV_ERROR_MAX_STRING_SIZE * 2];
        demuxer_error_text(err, why, sizeof why);
        // A recording cut short (no index at its end) cannot be demuxed, but
        // the GPS blocks in its media data still give its track.
        std::shared_ptr<TrackCursor> track;
        if (err == AVERROR_INVALIDDATA)
            track = track_cursor_read(path.c_str(), nullptr);
        if (track) {
            std::fprintf(stderr, "%s: %s; showing the GPS track found in it\n", path.c_str(), why);
            SendTrack(window, *track);
            return 0;
        }
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
        window->TrackPlayPath()[0] = '\0';
        window->ShowOpenFailed(path.c_str(), why);
        return -1;
    }
    const AVInputFormat* format = ctx->format ? ctx->format->iformat : nullptr;
    if (format && format->name && std::strstr(format->name, "tty")) {
        window->TrackPlayPath()[0] = '\0';
        demuxer_close(&ctx);
        std::fprintf(stderr, "%s: not a video file (read as text)\n", path.c_str());
        AfxMessageBox(MSG_TRACK_NOT_VIDEO, MB_OK);
        return -1;
    }
    if (!ctx->track || ctx->gps_point_count < 1) {
        demuxer_close(&ctx);
        AfxMessageBox(MSG_TRACK_NO_GPS, MB_OK);
        return 0;
    }
    SendTrack(window, *ctx->track);
    demuxer_close(&ctx);
    return 0;
}
