// The map's whole track and its start: 仅显示轨迹 offers the file that plays
// before asking for another, the whole track is drawn in its own colour and
// fitted into view, a click on it (or on a trip's line) seeks to the nearest
// fix's moment, and a map page that loads with nothing playing shows the last
// place the trace reached (remembered between runs) or the world.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "coordinate_text.h"
#include "gps/demuxer.h"
#include "gps/track_cursor.h"
#include "gps_track_loader.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/translate.h"
#include "recent_files.h"
#include "resource.h"
#include "track_click.h"
#include "wayloom_dlg.h"

namespace
{
const char kSection[] = "Map";
const char kLastPlace[] = "LastPlace"; // "longitude latitude", degrees

bool ParsePlace(const std::string& text, double* lng, double* lat)
{
    return std::sscanf(text.c_str(), "%lf %lf", lng, lat) == 2 && *lng >= -180 && *lng <= 180 &&
           *lat >= -90 && *lat <= 90 && !(*lng == 0 && *lat == 0);
}
} // namespace

void CWayloomDlg::RememberPlace(float longitude, float latitude)
{
    if (longitude == 0.0f || latitude == 0.0f)
        return;
    last_place_lng.store(longitude);
    last_place_lat.store(latitude);
}

void CWayloomDlg::SaveLastPlace()
{
    const float lng = last_place_lng.load(), lat = last_place_lat.load();
    if (lng == 0.0f || lat == 0.0f)
        return;
    const std::string text = FormatCoordinate(lng) + " " + FormatCoordinate(lat);
    if (text != AfxGetProfileString(kSection, kLastPlace, ""))
        AfxWriteProfileString(kSection, kLastPlace, text.c_str());
}

void CWayloomDlg::ShowStartView()
{
    if (!map_page_shown)
        return;
    // A page that comes while a file plays (one opened from the command line
    // starts before the map): its next point at street level.
    if (play_state.load() != PLAY_STATE_STOPPED) {
        trace_view.QueueTraceFollow();
        PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
        return;
    }
    if (trips.Active())
        return;
    double lng = 0, lat = 0;
    if (ParsePlace(AfxGetProfileString(kSection, kLastPlace, ""), &lng, &lat)) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%.6f", lng);
        std::snprintf(b, sizeof b, "%.6f", lat);
        trace_view.QueueLastPlace(a, b);
    } else {
        trace_view.QueueWorld();
    }
    PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
}

void CWayloomDlg::OnShowTrackOnly()
{
    if (network_state.load() != 1) {
        AfxMessageBox("网络已断开，请连接网络！", MB_OK);
        FocusVideoArea();
        return;
    }
    // The file that plays is the one the user most likely means.
    if (play_state.load() != PLAY_STATE_STOPPED && play_path[0] != '\0') {
        const std::string playing = play_path;
        gchar* shown = g_filename_display_name(playing.c_str());
        std::string text = std::string(AfxTranslate("显示正在播放的文件的整条轨迹？")) + "\n\n" +
                           shown + "\n\n" + AfxTranslate("选“否”可另选一个文件。");
        g_free(shown);
        const int answer = AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            LoadGpsTrack(this, playing);
            FocusVideoArea();
            return;
        }
        if (answer != IDNO) {
            FocusVideoArea();
            return;
        }
    }
    OpenVideoFile(true);
    FocusVideoArea();
}

void CWayloomDlg::OnPageMessage(const std::string&, const std::string& text)
{
    double lng = 0, lat = 0;
    if (!ParseTrackClick(text, &lng, &lat))
        return;
    // Carried out from the queue, not inside the browser's signal.
    track_click_lng = lng;
    track_click_lat = lat;
    PostMessage(WM_MAP_TRACK_CLICKED, 0, 0);
}

LRESULT CWayloomDlg::OnMapTrackClicked(WPARAM, LPARAM)
{
    if (!closing)
        SeekToPlace(track_click_lng, track_click_lat);
    return 0;
}

void CWayloomDlg::SeekToPlace(double longitude, double latitude)
{
    TripSession& trip = trips.Session();
    if (trip.Active()) {
        size_t k = 0;
        int64_t picture_us = 0;
        if (!trip.NearestMoment(longitude, latitude, &k, &picture_us))
            return;
        const int ms = static_cast<int>(std::max<int64_t>(0, picture_us / 1000));
        const bool here = k == trip.ClipIndex() && play_state.load() != PLAY_STATE_STOPPED &&
                          trip.CurrentPath() == play_path;
        if (here) {
            slider.SetPos(ms);
            SeekToBar();
        } else if (timeline_over_trip && timeline_spans.size() == trip.ClipCount()) {
            SeekTimelineTo(timeline_spans[k].begin_s + ms / 1000.0);
        } else {
            // Where the clip starts, taken when the engine has opened it.
            trips.SetSeekMs(ms);
            const bool started =
                k == trip.ClipIndex()
                    ? trips.PlayClip()
                    : trips.Step(static_cast<int>(k) - static_cast<int>(trip.ClipIndex()));
            if (!started)
                trips.TakeSeekMs();
        }
        return;
    }
    if (play_path[0] == '\0')
        return;
    // The file that plays, or the one whose track was drawn alone.
    std::shared_ptr<TrackCursor> track =
        play_state.load() != PLAY_STATE_STOPPED ? CurrentTrack() : nullptr;
    if (!track) {
        // Read as a playback reads it, with the camera's remembered shift.
        DemuxerContext* ctx = nullptr;
        if (demuxer_open(&ctx, play_path, nullptr, nullptr) >= 0) {
            track = ctx->track;
            demuxer_close(&ctx);
        }
        if (track)
            track_cursor_set_shift(track.get(), LoadCameraShiftUs(track->camera));
    }
    if (!track)
        return;
    const ptrdiff_t i = NearestFix(track->track.fixes, longitude, latitude);
    if (i < 0)
        return;
    const int64_t picture_us =
        track->track.fixes[static_cast<size_t>(i)].time_us + track_cursor_shift(*track);
    const int ms = static_cast<int>(std::max<int64_t>(0, picture_us / 1000));
    if (play_state.load() != PLAY_STATE_STOPPED) {
        slider.SetPos(ms);
        SeekToBar();
        return;
    }
    trips.SetSeekMs(ms); // taken when the engine has opened the file
    Play();
}
