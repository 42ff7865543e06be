// The window's side of the export: the marks (i, o, x) and Ctrl+E's package
// of the marked span, its progress and its end shown under the telemetry line.
#include <chrono>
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

bool CWayloomDlg::MarkForExport(unsigned vk)
{
    if (vk != 'I' && vk != 'O' && vk != 'X')
        return false;
    if (play_state.load() == PLAY_STATE_STOPPED || play_path[0] == '\0')
        return false;
    int64_t picture = picture_time_us.load();
    if (picture == INT64_MIN)
        picture = static_cast<int64_t>(slider.GetPos()) * 1000;
    const int64_t duration = static_cast<int64_t>(slider.GetRangeMax()) * 1000;
    ExportMarkForKey(vk, play_path, picture, duration, &export_marks);
    slider.SetMarks(export_marks.has_in ? static_cast<int>(export_marks.in_us / 1000) : -1,
                    export_marks.has_out ? static_cast<int>(export_marks.out_us / 1000) : -1);
    ShowTelemetryNote(ExportMarksText(export_marks), 6);
    return true;
}

bool CWayloomDlg::ExportMarkedSpan()
{
    if (!ExportMarksReady(export_marks, play_path))
        return false;
    if (!export_dlg)
        export_dlg = std::make_unique<CExportDlg>();
    export_dlg->Open(this, play_path, export_marks.in_us, export_marks.out_us,
                     SpanExportFolder(play_path, export_marks.in_us, export_marks.out_us));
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
