#include "export_dialog.h"

#include <algorithm>

#include "export/export_time.h"
#include "platform/paint_dc.h"
#include "platform/translate.h"
#include "resource.h"
#include "span_export.h"
#include "telemetry_line.h"

namespace
{
constexpr DWORD V = WS_VISIBLE;
}

void RegisterExportDialogTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DialogTemplate t;
    t.caption = "导出片段…";
    t.cx = 260;
    t.cy = 92;
    t.font_face = "MS Shell Dlg";
    t.font_points = 9;
    t.menu_id = 0;
    t.controls = {
        {IDC_EXPORT_SPAN, ControlKind::Static, nullptr, 8, 6, 244, 12, V},
        {IDC_EXPORT_FOLDER, ControlKind::Edit, nullptr, 8, 22, 244, 14, V | WS_TABSTOP},
        {IDC_EXPORT_PROGRESS, ControlKind::Picture, nullptr, 8, 42, 244, 10, V},
        {IDC_EXPORT_STATUS, ControlKind::Static, nullptr, 8, 56, 244, 12, V},
        {IDC_EXPORT_START, ControlKind::Button, "导出", 150, 72, 48, 15, V | WS_TABSTOP},
        {IDCANCEL, ControlKind::Button, "取消", 204, 72, 48, 15, V | WS_TABSTOP},
    };
    RegisterDialogTemplate(IDD_EXPORT_DIALOG, t);
}

BEGIN_MESSAGE_MAP(CExportProgress, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CExportProgress::SetShare(int thousandths)
{
    share_ = std::clamp(thousandths, 0, 1000);
    Invalidate();
}

void CExportProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, RGB(210, 210, 210));
    const int w = static_cast<int>(static_cast<int64_t>(r.Width()) * share_ / 1000);
    if (w > 0)
        dc.FillSolidRect(r.left, r.top, w, r.Height(), RGB(40, 120, 220));
}

BEGIN_MESSAGE_MAP(CExportDlg, CDialog)
ON_BN_CLICKED(IDC_EXPORT_START, OnStart)
END_MESSAGE_MAP()

CExportDlg::CExportDlg() : CDialog(IDD_EXPORT_DIALOG) {}

void CExportDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXPORT_PROGRESS, progress_);
}

void CExportDlg::Open(CWnd* owner, const std::string& clip, int64_t in_us, int64_t out_us,
                      const std::string& folder)
{
    RegisterExportDialogTemplate();
    if (!m_hWnd && !Create(IDD_EXPORT_DIALOG, owner))
        return;
    owner_window_ = owner;
    clip_ = clip;
    in_us_ = in_us;
    out_us_ = out_us;
    const std::string span = std::string(AfxTranslate("片段")) + " " + export_format_time(in_us) +
                             "\u2013" + export_format_time(out_us);
    GetDlgItem(IDC_EXPORT_SPAN)->SetWindowText(span.c_str());
    if (!running_) {
        GetDlgItem(IDC_EXPORT_FOLDER)->SetWindowText(folder.c_str());
        GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText("");
        progress_.SetShare(0);
        GetDlgItem(IDC_EXPORT_START)->EnableWindow(TRUE);
    }
    ShowWindow(SW_SHOW);
}

std::string CExportDlg::Folder()
{
    CString text;
    GetDlgItem(IDC_EXPORT_FOLDER)->GetWindowText(text);
    return std::string(static_cast<const char*>(text));
}

void CExportDlg::OnStart()
{
    if (running_)
        return;
    const std::string folder = Folder();
    if (folder.empty() || folder[0] != '/')
        return;
    if (!StartSpanExport(owner_window_, WM_SPAN_EXPORT_PROGRESS, WM_SPAN_EXPORTED, clip_, in_us_,
                         out_us_, folder))
        return;
    running_ = true;
    GetDlgItem(IDC_EXPORT_START)->EnableWindow(FALSE);
    ShowProgress(0);
}

void CExportDlg::ShowProgress(int thousandths)
{
    if (!m_hWnd || !running_)
        return;
    progress_.SetShare(thousandths);
    const std::string share = std::to_string(thousandths / 10) + "%";
    GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText(TelemetryMessage("导出中 %s", share).c_str());
}

void CExportDlg::ShowEnd(bool ok, const std::string& text)
{
    running_ = false;
    if (!m_hWnd)
        return;
    if (ok)
        progress_.SetShare(1000);
    GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText(text.c_str());
    GetDlgItem(IDC_EXPORT_START)->EnableWindow(TRUE);
}

void CExportDlg::OnCancel()
{
    // While the package is written, Cancel stops it (the end arrives from
    // the worker); otherwise it closes the dialog.
    if (running_) {
        CancelSpanExport();
        return;
    }
    ShowWindow(SW_HIDE);
}
