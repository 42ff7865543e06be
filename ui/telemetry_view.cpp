// The dialog's telemetry line: it reads the clip's track cursor, which the
// engine hands over when it has opened the file (or which a trip's probe read
// already), and follows the picture on screen, set with the elapsed label (at
// most every 30 ms, through the window's queue).
#include "display_units.h"
#include "resource.h"
#include "still_worker.h"
#include "wayloom_dlg.h"

void CWayloomDlg::SetPictureTime(int64_t pts_us)
{
    picture_time_us.store(pts_us, std::memory_order_relaxed);
}

std::shared_ptr<TrackCursor> CWayloomDlg::KnownTrack(const char* path)
{
    return telemetry_panel.KnownTrack(path);
}

void CWayloomDlg::SetTrackCursor(std::shared_ptr<TrackCursor> track)
{
    // The camera's remembered shift holds from the first picture on.
    if (track)
        track_cursor_set_shift(track.get(), LoadCameraShiftUs(track->camera));
    telemetry_panel.SetTrack(std::move(track));
}

std::shared_ptr<const TelemetrySource> CWayloomDlg::CurrentTelemetry()
{
    return telemetry_panel.Track();
}

std::shared_ptr<TrackCursor> CWayloomDlg::CurrentTrack()
{
    return telemetry_panel.Track();
}

int64_t CWayloomDlg::TrackShiftReading::load() const
{
    std::shared_ptr<TrackCursor> track = dialog->CurrentTrack();
    return track ? track_cursor_shift(*track) : 0;
}

void CWayloomDlg::StartTelemetry(unsigned number)
{
    picture_time_us.store(INT64_MIN);
    trace_before_fix = -1;
    pending_trace_fix = -1;
    // A clip of the trip has its track read already.
    std::shared_ptr<TrackCursor> known;
    for (const ClipInfo& clip : trips.Session().Clips())
        if (clip.path == play_path)
            known = clip.cursor;
    // A track from another device goes before the clip's own where it meets it.
    std::string note;
    if (std::shared_ptr<TrackCursor> external = ExternalTrackCursor(play_path, &note))
        known = std::move(external);
    telemetry_panel.Start(number, play_path, std::move(known), note);
}

void CWayloomDlg::UpdateTelemetryLine(int64_t picture_us)
{
    UpdatePictureCaption(picture_us);
    if (TimelineHoverShown())
        return; // the values at the pointer over the timeline stand there a moment
    telemetry_panel.Update(picture_us);
}

void CWayloomDlg::ClearTelemetry()
{
    telemetry_panel.Clear();
    ClearPictureCaption();
}

bool CWayloomDlg::ShiftTrack(unsigned vk)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return false;
    std::shared_ptr<TrackCursor> track = CurrentTrack();
    int64_t next = 0;
    if (!track ||
        !TrackShiftForKey(vk, GetKeyState(VK_SHIFT) < 0, track_cursor_shift(*track), &next))
        return false;
    // The engine's matching, the line and the still all read it from the cursor.
    track_cursor_set_shift(track.get(), next);
    if (!SaveCameraShiftUs(track->camera, next)) {
        // The line shows the shift in use; it must not seem kept for the camera.
        telemetry_panel.SetNote(TelemetryMessage("轨迹偏移未能保存", ""), 6);
    }
    // Shown at once, also while paused; the trace follows from the next picture.
    const int64_t picture = picture_time_us.load();
    if (picture != INT64_MIN)
        UpdateTelemetryLine(picture);
    return true;
}

bool CWayloomDlg::SaveStillPicture()
{
    if (play_state.load() == PLAY_STATE_STOPPED || play_path[0] == '\0')
        return false;
    int64_t picture = picture_time_us.load();
    if (picture == INT64_MIN)
        picture = static_cast<int64_t>(slider.GetPos()) * 1000;
    std::shared_ptr<const TelemetrySource> source = CurrentTelemetry();
    // The line as it is for that picture, without the note of an earlier still.
    const std::string text = TelemetryLineText(source.get(), picture, DisplayUnits());
    // Decoded and written on a worker; OnStillSaved says how it went. A key
    // pressed while the last one is still being saved is taken and does nothing.
    if (!SaveCameraStill(picture, text))
        StartStillSave(this, WM_STILL_SAVED, play_path, picture, text);
    return true;
}

LRESULT CWayloomDlg::OnStillSaved(WPARAM, LPARAM lp)
{
    std::unique_ptr<StillSaved> result(reinterpret_cast<StillSaved*>(lp));
    if (!result || closing)
        return 0;
    if (result->ok)
        last_still_path = result->saved;
    // A note of its own, for a few seconds: on the telemetry line a path
    // would shrink the line's text to fit.
    ShowNote(result->ok ? TelemetryMessage("已保存 %s", result->saved)
                        : TelemetryMessage("无法保存图片：%s", result->error),
             6000);
    return 0;
}
