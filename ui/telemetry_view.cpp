// The dialog's telemetry line: it reads the clip's track cursor, which the
// engine hands over when it has opened the file (or which a trip's probe read
// already), and follows the picture on screen, set with the elapsed label (at
// most every 30 ms, through the window's queue).
#include <sys/stat.h>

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
    std::lock_guard<std::mutex> hold(telemetry->lock);
    if (!telemetry->known || !path || telemetry->known_path != path)
        return nullptr;
    return telemetry->known;
}

void CWayloomDlg::SetTrackCursor(std::shared_ptr<TrackCursor> track)
{
    // The camera's remembered shift holds from the first picture on.
    if (track)
        track_cursor_set_shift(track.get(), LoadCameraShiftUs(track->camera));
    std::lock_guard<std::mutex> hold(telemetry->lock);
    if (telemetry->number == 0)
        return; // stopped meanwhile
    telemetry->source = std::move(track);
}

std::shared_ptr<const TelemetrySource> CWayloomDlg::CurrentTelemetry()
{
    std::lock_guard<std::mutex> hold(telemetry->lock);
    return telemetry->source;
}

std::shared_ptr<TrackCursor> CWayloomDlg::CurrentTrack()
{
    std::lock_guard<std::mutex> hold(telemetry->lock);
    return telemetry->source;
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
    for (const ClipInfo& clip : trip.Clips())
        if (clip.path == play_path)
            known = clip.cursor;
    struct stat st;
    const int64_t size = stat(play_path, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    // A track from another device goes before the clip's own where it meets it.
    std::string note;
    if (std::shared_ptr<TrackCursor> external = ExternalTrackCursor(play_path, &note))
        known = std::move(external);
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        telemetry->number = number;
        telemetry->source.reset();
        telemetry->known = std::move(known);
        telemetry->known_path = play_path;
        telemetry->shown.clear();
        telemetry->path = play_path;
        telemetry->opened_size = size;
        telemetry->size_checked_us = INT64_MIN;
        telemetry->still_written = false;
        telemetry->note = note;
        telemetry->note_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    telemetry_label.SetWindowText("");
}

void CWayloomDlg::UpdateTelemetryLine(int64_t picture_us)
{
    if (TimelineHoverShown())
        return; // the values at the pointer over the timeline stand there a moment
    std::string text;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        if (telemetry->number == 0)
            return;
        text = TelemetryLineText(telemetry->source.get(), picture_us, DisplayUnits());
        if (!telemetry->still_written && telemetry->opened_size >= 0 &&
            (telemetry->size_checked_us == INT64_MIN || picture_us < telemetry->size_checked_us ||
             picture_us >= telemetry->size_checked_us + 1000000)) {
            telemetry->size_checked_us = picture_us;
            struct stat st;
            telemetry->still_written = stat(telemetry->path.c_str(), &st) == 0 &&
                                       static_cast<int64_t>(st.st_size) != telemetry->opened_size;
        }
        if (telemetry->still_written)
            text += (text.empty() ? "" : "\n") +
                    TelemetryMessage("该片段仍在写入中：总时长是打开时的长度", "");
        if (!telemetry->note.empty()) {
            if (std::chrono::steady_clock::now() < telemetry->note_until)
                text += (text.empty() ? "" : "\n") + telemetry->note;
            else
                telemetry->note.clear();
        }
        if (text == telemetry->shown)
            return;
        telemetry->shown = text;
    }
    telemetry_label.SetWindowText(text.c_str());
}

void CWayloomDlg::ClearTelemetry()
{
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        telemetry->number = 0;
        telemetry->note.clear();
        telemetry->source.reset();
        telemetry->known.reset();
        telemetry->shown.clear();
    }
    telemetry_label.SetWindowText("");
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
        std::lock_guard<std::mutex> hold(telemetry->lock);
        telemetry->note = TelemetryMessage("轨迹偏移未能保存", "");
        telemetry->note_until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        telemetry->shown.clear();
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
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        telemetry->note = result->ok ? TelemetryMessage("已保存 %s", result->saved)
                                     : TelemetryMessage("无法保存图片：%s", result->error);
        telemetry->note_until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        telemetry->shown.clear();
    }
    const int64_t picture = picture_time_us.load();
    UpdateTelemetryLine(picture != INT64_MIN ? picture : result->picture_us);
    return 0;
}
