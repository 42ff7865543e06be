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
        if (shared->number == number) shared->source = std::move(source);
    }).detach();
}

void CWayloomDlg::UpdateTelemetryLine(int64_t picture_us)
{
    std::string text;
    {
        std::lock_guard<std::mutex> hold(telemetry->lock);
        if (telemetry->number == 0) return;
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
        telemetry->source.reset();
        telemetry->shown.clear();
    }
    telemetry_label.SetWindowText("");
}
