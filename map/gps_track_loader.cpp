#include "gps_track_loader.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "gps/demuxer.h"
#include "platform/shell.h"

namespace {
// Guards track_window: a worker uses the window only while holding it, so the
// window can withdraw before it is destroyed.
std::mutex track_window_lock;
TrackWindow* track_window = nullptr;
}  // namespace

void SetTrackWindow(TrackWindow* window)
{
    std::lock_guard<std::mutex> lock(track_window_lock);
    track_window = window;
}

int WholeTraceThread(void*)
{
    std::lock_guard<std::mutex> lock(track_window_lock);
    if (track_window) track_window->RequestWholeTrace();
    return 0;
}

int LoadGpsTrack(TrackWindow* window, const std::string& path)
{
    SetTrackWindow(window);
    DemuxerContext* ctx = nullptr;
    if (demuxer_open(&ctx, path.c_str(), nullptr, nullptr) < 0) {
        window->TrackPlayPath()[0] = '\0';
        AfxMessageBox(MSG_TRACK_OPEN_FAILED, MB_OK);
        return -1;
    }
    const AVInputFormat* format = ctx->format ? ctx->format->iformat : nullptr;
    if (format && format->name && std::strstr(format->name, "tty")) {
        window->TrackPlayPath()[0] = '\0';
        demuxer_close(&ctx);
        AfxMessageBox(MSG_TRACK_NOT_VIDEO, MB_OK);
        return -1;
    }
    if (ctx->gps_point_count < 1) {
        demuxer_close(&ctx);
        AfxMessageBox(MSG_TRACK_NO_GPS, MB_OK);
        return 0;
    }
    // One bracket around the whole track: the window can send the points in
    // one exchange with the page instead of one round trip each. They are on
    // the page before the worker below exists.
    window->BeginTrackPoints();
    for (int32_t i = 0; i < ctx->gps_point_count; ++i)
        window->AddTrackPoint(ctx->gps_points[i].longitude, ctx->gps_points[i].latitude);
    window->EndTrackPoints();
    // Detached: it only posts a message, under the window lock above.
    try {
        std::thread(WholeTraceThread, nullptr).detach();
    } catch (const std::system_error&) {
        // Without the worker the whole trace is not drawn; nothing to report.
    }
    demuxer_close(&ctx);
    return 0;
}
