// The dialog's telemetry line: the track is read on a worker thread when a
// playback starts, and the line follows the picture on screen, set with the
// elapsed label (at most every 30 ms, through the window's queue).
#include <thread>

#include "resource.h"
#include "wayloom_dlg.h"

void CWayloomDlg::SetPictureTime(int64_t pts_us) { picture_time_us.store(pts_us, std::memory_order_relaxed); }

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
        if (shared->number != number) return;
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
        if (telemetry->number == 0) return;
        if (telemetry->shift_pending) {
            telemetry->shift_pending = false;
            gps_shift_us.store(telemetry->camera_shift_us);
        }
        text = TelemetryLineText(telemetry->source.get(), picture_us, gps_shift_us.load());
        if (text == telemetry->shown) return;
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
        telemetry->source.reset();
        telemetry->shown.clear();
    }
    telemetry_label.SetWindowText("");
}

bool CWayloomDlg::ShiftTrack(unsigned vk)
{
    if (play_state.load() == 0) return false;
    std::shared_ptr<const TelemetrySource> source;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        source = telemetry->source;
        if (source) telemetry->shift_pending = false;
    }
    int64_t next = 0;
    if (!source || !TrackShiftForKey(vk, GetKeyState(VK_SHIFT) < 0, gps_shift_us.load(), &next)) return false;
    gps_shift_us.store(next);
    SaveCameraShiftUs(source->camera, next);
    // Shown at once, also while paused; the trace follows from the next picture.
    const int64_t picture = picture_time_us.load();
    if (picture != INT64_MIN) UpdateTelemetryLine(picture);
    return true;
}
