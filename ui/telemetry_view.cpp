// The dialog's telemetry line: the track is read on a worker thread when a
// playback starts, and the line follows the picture on screen, set with the
// elapsed label (at most every 30 ms, through the window's queue).
#include <thread>

#include "resource.h"
#include "still_worker.h"
#include "wayloom_dlg.h"

void CWayloomDlg::SetPictureTime(int64_t pts_us)
{
    picture_time_us.store(pts_us, std::memory_order_relaxed);
}

std::shared_ptr<const TelemetrySource> CWayloomDlg::CurrentTelemetry()
{
    std::lock_guard<std::mutex> hold(telemetry->lock);
    return telemetry->source;
}

void CWayloomDlg::StartTelemetry(unsigned number)
{
    std::string path = play_path;
    picture_time_us.store(INT64_MIN);
    gps_shift_us.store(0);
    trace_before_valid = false;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        telemetry->number = number;
        telemetry->source.reset();
        telemetry->shown.clear();
    }
    telemetry_label.SetWindowText("");
    // The worker holds the shared part only, so it may finish after the
    // dialog has gone; a result for an older playback is dropped.
    std::shared_ptr<TelemetryShared> shared = telemetry;
    std::thread([shared, path, number] {
        std::shared_ptr<const TelemetrySource> source = LoadTelemetrySource(path);
        std::lock_guard<std::mutex> hold(shared->lock);
        if (shared->number != number)
            return;
        if (source) {
            shared->shift_pending = true;
            shared->camera_shift_us = source->camera_shift_us;
        }
        shared->source = std::move(source);
    }).detach();
}

void CWayloomDlg::UpdateTelemetryLine(int64_t picture_us)
{
    std::string text;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        if (telemetry->number == 0)
            return;
        if (telemetry->shift_pending) {
            telemetry->shift_pending = false;
            gps_shift_us.store(telemetry->camera_shift_us);
        }
        text = TelemetryLineText(telemetry->source.get(), picture_us, gps_shift_us.load());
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
        telemetry->shift_pending = false;
        telemetry->note.clear();
        telemetry->source.reset();
        telemetry->shown.clear();
    }
    telemetry_label.SetWindowText("");
}

bool CWayloomDlg::ShiftTrack(unsigned vk)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return false;
    std::shared_ptr<const TelemetrySource> source;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        source = telemetry->source;
        if (source)
            telemetry->shift_pending = false;
    }
    int64_t next = 0;
    if (!source || !TrackShiftForKey(vk, GetKeyState(VK_SHIFT) < 0, gps_shift_us.load(), &next))
        return false;
    gps_shift_us.store(next);
    SaveCameraShiftUs(source->camera, next);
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
    const std::string text = TelemetryLineText(source.get(), picture, gps_shift_us.load());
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
