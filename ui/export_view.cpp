// The window's side of the export: the marks (i, o, x; over a trip on its
// clock) and Ctrl+E's export of the marked span, its progress and its end
// shown under the telemetry line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

#include "export/export_time.h"
#include "resource.h"
#include "span_export.h"
#include "telemetry_line.h"
#include "wayloom_dlg.h"

void CWayloomDlg::ShowTelemetryNote(const std::string& note, int seconds)
{
    telemetry_panel.SetNote(note, seconds);
    const int64_t picture = picture_time_us.load();
    UpdateTelemetryLine(picture != INT64_MIN ? picture : int64_t(slider.GetPos()) * 1000);
}

namespace
{
int64_t ClipLengthUs(const ClipInfo& c)
{
    return static_cast<int64_t>(std::llround(c.duration_s * 1e6));
}
} // namespace

bool CWayloomDlg::MarksOverTrip(std::string* key, int64_t* offset_us, int64_t* length_us) const
{
    const ClipInfo* clip = Trip().CurrentClip();
    if (!Trip().Active() || !clip || clip->path != play_path)
        return false;
    const ::Trip& t = Trip().Trips()[Trip().TripIndex()];
    if (t.clips.empty())
        return false;
    const std::vector<ClipInfo>& clips = Trip().Clips();
    *key = ExportTripKey(clips[t.clips.front().clip].path);
    // The export's trip clock: a clip starts at its start less the trip's.
    *offset_us = clip->start_us - t.start_us;
    *length_us = 0;
    for (const TripClip& tc : t.clips)
        *length_us = std::max(*length_us,
                              clips[tc.clip].start_us - t.start_us + ClipLengthUs(clips[tc.clip]));
    return true;
}

void CWayloomDlg::ShowExportMarks()
{
    std::string key;
    int64_t offset = 0, length = 0;
    const bool over_trip = MarksOverTrip(&key, &offset, &length);
    if (!over_trip)
        key = play_path;
    int in_ms = -1, out_ms = -1;
    if (export_marks.path == key && !key.empty()) {
        const ClipInfo* clip = over_trip ? Trip().CurrentClip() : nullptr;
        const int64_t duration =
            clip ? ClipLengthUs(*clip) : static_cast<int64_t>(slider.GetRangeMax()) * 1000;
        ExportMarksInClip(export_marks, offset, duration, &in_ms, &out_ms);
    }
    slider.SetMarks(in_ms, out_ms);
    // The strip runs on the clip's clock, or over a trip on its own trip clock.
    const double begin_s = timeline_over_trip ? timeline_clip_begin_s.load() : 0.0;
    timeline.SetExportMarks(in_ms >= 0 ? begin_s + in_ms / 1000.0 : -1.0,
                            out_ms >= 0 ? begin_s + out_ms / 1000.0 : -1.0);
}

bool CWayloomDlg::MarkForExport(unsigned vk)
{
    if (vk != 'I' && vk != 'O' && vk != 'X')
        return false;
    if (play_state.load() == PLAY_STATE_STOPPED || play_path[0] == '\0')
        return false;
    int64_t picture = picture_time_us.load();
    if (picture == INT64_MIN)
        picture = static_cast<int64_t>(slider.GetPos()) * 1000;
    // Over a trip the marks are on the trip's clock, so that i in one clip
    // and o in a later one make one span.
    std::string key;
    int64_t offset = 0, length = 0;
    if (MarksOverTrip(&key, &offset, &length)) {
        ExportMarkForKey(vk, key, offset + picture, length, &export_marks);
    } else {
        const int64_t duration = static_cast<int64_t>(slider.GetRangeMax()) * 1000;
        ExportMarkForKey(vk, play_path, picture, duration, &export_marks);
    }
    ShowExportMarks();
    ShowTelemetryNote(ExportMarksText(export_marks), 6);
    return true;
}

bool CWayloomDlg::ExportMarkedSpan()
{
    SpanExportJob job;
    std::string key;
    int64_t offset = 0, length = 0;
    if (MarksOverTrip(&key, &offset, &length)) {
        if (!ExportMarksReady(export_marks, key))
            return false;
        job.over_trip = true;
        // The trip's own clips only (not the whole card's), renumbered.
        const std::vector<ClipInfo>& card = Trip().Clips();
        const ::Trip& t = Trip().Trips()[Trip().TripIndex()];
        job.trip.start_us = t.start_us;
        for (const TripClip& tc : t.clips) {
            TripClip own;
            own.clip = job.trip_clips.size();
            job.trip_clips.push_back(card[tc.clip]);
            if (tc.other >= 0) {
                own.other = static_cast<int>(job.trip_clips.size());
                job.trip_clips.push_back(card[static_cast<size_t>(tc.other)]);
            }
            job.trip.clips.push_back(own);
        }
        job.clip = job.trip_clips[job.trip.clips.front().clip].path;
    } else {
        if (!ExportMarksReady(export_marks, play_path))
            return false;
        job.clip = play_path;
    }
    job.in_us = export_marks.in_us;
    job.out_us = export_marks.out_us;
    job.folder = SpanExportFolder(job.clip, job.in_us, job.out_us);
    if (!export_dlg)
        export_dlg = std::make_unique<CExportDlg>();
    const HWND self = GetSafeHwnd();
    export_dlg->Open(this, std::move(job), [self](std::function<void(std::string)> done) {
        CWayloomDlg* d = static_cast<CWayloomDlg*>(CWnd::FromHandle(self));
        if (!d) {
            done(std::string());
            return;
        }
        d->Browser().Snapshot(std::move(done));
    });
    return true;
}

LRESULT CWayloomDlg::OnSpanExportProgress(WPARAM wp, LPARAM)
{
    if (closing || !SpanExportRunning())
        return 0;
    const std::string share = std::to_string(static_cast<int>(wp) / 10) + "%";
    ShowTelemetryNote(TelemetryMessage("导出中 %s", share), 3600);
    if (export_dlg)
        export_dlg->ShowProgress(static_cast<int>(wp));
    return 0;
}

LRESULT CWayloomDlg::OnSpanExported(WPARAM, LPARAM lp)
{
    std::unique_ptr<SpanExported> result(reinterpret_cast<SpanExported*>(lp));
    if (!result || closing)
        return 0;
    if (result->ok)
        last_export_folder = result->folder;
    const std::string text = result->ok ? TelemetryMessage("已导出 %s", result->folder)
                             : result->error == "cancelled"
                                 ? TelemetryMessage("已取消导出 %s", result->folder)
                                 : TelemetryMessage("无法导出：%s", result->error);
    ShowTelemetryNote(text, 8);
    if (export_dlg)
        export_dlg->ShowEnd(result->ok, text);
    return 0;
}

void CWayloomDlg::OnExportSpan()
{
    // From the menu without marks: the 30 s around the picture, as x marks them.
    if (!ExportMarkedSpan() && MarkForExport('X'))
        ExportMarkedSpan();
}
