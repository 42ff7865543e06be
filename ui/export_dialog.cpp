/*
 * Runs the dialog that exports a marked span, from choosing the outputs to showing how the export
 * ended. Open fills the controls and keeps the job; the start button copies folder and choices
 * into it, waits for a map picture when a package is wanted, and Begin hands a copy to the worker.
 * ShowProgress and ShowEnd are then called from outside to move the bar and finish the run. The
 * check boxes themselves hold the choices, written by ShowChoices and read back by Choices, while
 * running_ decides whether they can be changed.
 */
#include "export_dialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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
    // Open calls this each time it shows the dialog, so the flag keeps the template from being
    // registered again.
    static bool done = false;
    if (done)
        return;
    done = true;
    DialogTemplate t;
    t.caption = "导出片段…";
    t.cx = 260;
    t.cy = 140;
    t.font_face = "MS Shell Dlg";
    t.font_points = 9;
    t.menu_id = 0;
    // After the text come x, y, width and height. The wide rows and the cancel button share a
    // right edge at 252 (8 + 244, 204 + 48), which leaves a margin of 8 in the width of 260. The
    // three qualities are plain check boxes, so SetQuality has to keep them exclusive.
    t.controls = {
        {IDC_EXPORT_SPAN, ControlKind::Static, nullptr, 8, 6, 244, 12, V},
        {IDC_EXPORT_FOLDER, ControlKind::Edit, nullptr, 8, 22, 244, 14, V | WS_TABSTOP},
        {IDC_EXPORT_WHAT, ControlKind::Static, "导出内容", 8, 42, 48, 12, V},
        {IDC_EXPORT_CUT, ControlKind::CheckBox, "剪辑", 58, 40, 50, 12, V | WS_TABSTOP},
        {IDC_EXPORT_BURN_IN, ControlKind::CheckBox, "烧录版", 110, 40, 56, 12, V | WS_TABSTOP},
        {IDC_EXPORT_PACKAGE, ControlKind::CheckBox, "证据包", 168, 40, 84, 12, V | WS_TABSTOP},
        {IDC_EXPORT_INSET, ControlKind::CheckBox, "另一路画面", 58, 54, 70, 12, V | WS_TABSTOP},
        {IDC_EXPORT_TRACK_MAP, ControlKind::CheckBox, "轨迹小图", 130, 54, 60, 12, V | WS_TABSTOP},
        {IDC_EXPORT_ZIP, ControlKind::CheckBox, "zip", 192, 54, 60, 12, V | WS_TABSTOP},
        {IDC_EXPORT_QUALITY, ControlKind::Static, "画质", 8, 70, 48, 12, V},
        {IDC_EXPORT_HIGH, ControlKind::CheckBox, "高", 58, 68, 50, 12, V | WS_TABSTOP},
        {IDC_EXPORT_NORMAL, ControlKind::CheckBox, "标准", 110, 68, 56, 12, V | WS_TABSTOP},
        {IDC_EXPORT_SMALL, ControlKind::CheckBox, "小文件", 168, 68, 84, 12, V | WS_TABSTOP},
        {IDC_EXPORT_PROGRESS, ControlKind::Picture, nullptr, 8, 88, 244, 10, V},
        {IDC_EXPORT_STATUS, ControlKind::Static, nullptr, 8, 102, 244, 12, V},
        {IDC_EXPORT_START, ControlKind::Button, "导出", 150, 120, 48, 15, V | WS_TABSTOP},
        {IDCANCEL, ControlKind::Button, "取消", 204, 120, 48, 15, V | WS_TABSTOP},
    };
    RegisterDialogTemplate(IDD_EXPORT_DIALOG, t);
}

BEGIN_MESSAGE_MAP(CExportProgress, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CExportProgress::SetShare(int thousandths)
{
    // Keeps the fill within the strip whatever the caller passes, as OnPaint does not check again.
    share_ = std::clamp(thousandths, 0, 1000);
    Invalidate();
}

void CExportProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, RGB(210, 210, 210));
    // Multiplies in 64 bits before dividing, which rounds down: a strip 400 wide at a share of 250
    // is filled for 100.
    const int w = static_cast<int>(static_cast<int64_t>(r.Width()) * share_ / 1000);
    if (w > 0)
        dc.FillSolidRect(r.left, r.top, w, r.Height(), RGB(40, 120, 220));
}

BEGIN_MESSAGE_MAP(CExportDlg, CDialog)
ON_BN_CLICKED(IDC_EXPORT_START, OnStart)
ON_BN_CLICKED(IDC_EXPORT_CUT, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_BURN_IN, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_PACKAGE, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_ZIP, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_INSET, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_TRACK_MAP, OnChoice)
ON_BN_CLICKED(IDC_EXPORT_HIGH, OnQualityHigh)
ON_BN_CLICKED(IDC_EXPORT_NORMAL, OnQualityNormal)
ON_BN_CLICKED(IDC_EXPORT_SMALL, OnQualitySmall)
END_MESSAGE_MAP()

CExportDlg::CExportDlg() : CDialog(IDD_EXPORT_DIALOG) {}

void CExportDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXPORT_PROGRESS, progress_);
    DDX_Control(dx, IDC_EXPORT_CUT, cut_);
    DDX_Control(dx, IDC_EXPORT_BURN_IN, burn_in_);
    DDX_Control(dx, IDC_EXPORT_PACKAGE, package_);
    DDX_Control(dx, IDC_EXPORT_ZIP, zip_);
    DDX_Control(dx, IDC_EXPORT_INSET, inset_);
    DDX_Control(dx, IDC_EXPORT_TRACK_MAP, track_map_);
    DDX_Control(dx, IDC_EXPORT_HIGH, high_);
    DDX_Control(dx, IDC_EXPORT_NORMAL, normal_);
    DDX_Control(dx, IDC_EXPORT_SMALL, small_);
}

void CExportDlg::Open(CWnd* owner, SpanExportJob job, MapSnapshot snapshot)
{
    RegisterExportDialogTemplate();
    // The window is made once and reused. When it cannot be made, the call ends before the owner
    // or the job is taken over.
    if (!m_hWnd && !Create(IDD_EXPORT_DIALOG, owner))
        return;
    owner_window_ = owner;
    // During an export this only brings the window back: the job, the folder and the ticks shown
    // stay those of the running one.
    if (!running_) {
        const std::string span = std::string(AfxTranslate("片段")) + " " +
                                 export_format_time(job.in_us) + "\u2013" +
                                 export_format_time(job.out_us);
        GetDlgItem(IDC_EXPORT_SPAN)->SetWindowText(span.c_str());
        GetDlgItem(IDC_EXPORT_FOLDER)->SetWindowText(job.folder.c_str());
        GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText("");
        progress_.SetShare(0);
        // Moved only here, because the texts above are still read from job.
        job_ = std::move(job);
        snapshot_ = std::move(snapshot);
        ShowChoices(LoadSpanExportChoices());
    }
    ShowWindow(SW_SHOW);
}

SpanExportChoices CExportDlg::Choices() const
{
    SpanExportChoices c;
    c.cut = cut_.GetCheck() == BST_CHECKED;
    c.burn_in = burn_in_.GetCheck() == BST_CHECKED;
    c.package = package_.GetCheck() == BST_CHECKED;
    c.zip = zip_.GetCheck() == BST_CHECKED;
    c.inset = inset_.GetCheck() == BST_CHECKED;
    c.track_map = track_map_.GetCheck() == BST_CHECKED;
    // With neither of the first two ticked the answer is "normal", so the result is one of three
    // names even before a quality is shown.
    c.quality = high_.GetCheck() == BST_CHECKED    ? "high"
                : small_.GetCheck() == BST_CHECKED ? "small"
                                                   : "normal";
    return c;
}

void CExportDlg::ShowChoices(const SpanExportChoices& c)
{
    cut_.SetCheck(c.cut ? BST_CHECKED : BST_UNCHECKED);
    burn_in_.SetCheck(c.burn_in ? BST_CHECKED : BST_UNCHECKED);
    package_.SetCheck(c.package ? BST_CHECKED : BST_UNCHECKED);
    zip_.SetCheck(c.zip ? BST_CHECKED : BST_UNCHECKED);
    inset_.SetCheck(c.inset ? BST_CHECKED : BST_UNCHECKED);
    track_map_.SetCheck(c.track_map ? BST_CHECKED : BST_UNCHECKED);
    SetQuality(c.quality);
    // What does not apply is greyed: the zip is the package's, the inset,
    // the drawing and the quality the burned-in version's.
    const BOOL idle = running_ ? FALSE : TRUE;
    for (CWnd* w :
         {static_cast<CWnd*>(&cut_), static_cast<CWnd*>(&burn_in_), static_cast<CWnd*>(&package_)})
        w->EnableWindow(idle);
    // A greyed box keeps its tick, so unticking the package and ticking it again brings the zip
    // choice back. Choices may therefore report zip as true while package is false.
    zip_.EnableWindow(idle && c.package);
    for (CWnd* w :
         {static_cast<CWnd*>(&inset_), static_cast<CWnd*>(&track_map_), static_cast<CWnd*>(&high_),
          static_cast<CWnd*>(&normal_), static_cast<CWnd*>(&small_)})
        w->EnableWindow(idle && c.burn_in);
    // The same condition OnStart tests: idle, and at least one of the three outputs chosen.
    GetDlgItem(IDC_EXPORT_START)
        ->EnableWindow(idle && (c.cut || c.burn_in || c.package) ? TRUE : FALSE);
}

void CExportDlg::SetQuality(const std::string& quality)
{
    high_.SetCheck(quality == "high" ? BST_CHECKED : BST_UNCHECKED);
    small_.SetCheck(quality == "small" ? BST_CHECKED : BST_UNCHECKED);
    // A name that is neither of the other two, such as an empty one, falls back to normal, so
    // exactly one box is ticked.
    normal_.SetCheck(quality != "high" && quality != "small" ? BST_CHECKED : BST_UNCHECKED);
}

void CExportDlg::OnChoice()
{
    // One handler serves six boxes because it reads them all back instead of tracking the one
    // clicked; showing them again updates what is greyed.
    const SpanExportChoices c = Choices();
    ShowChoices(c);
    SaveSpanExportChoices(c);
}

void CExportDlg::OnQualityHigh()
{
    // Must come before OnChoice, which reads the quality back from the boxes and saves it.
    SetQuality("high");
    OnChoice();
}

void CExportDlg::OnQualityNormal()
{
    SetQuality("normal");
    OnChoice();
}

void CExportDlg::OnQualitySmall()
{
    SetQuality("small");
    OnChoice();
}

std::string CExportDlg::Folder()
{
    CString text;
    GetDlgItem(IDC_EXPORT_FOLDER)->GetWindowText(text);
    return std::string(static_cast<const char*>(text));
}

void CExportDlg::OnStart()
{
    // running_ is still false while the map picture is awaited, so the second flag stops another
    // start in that gap.
    if (running_ || taking_snapshot_)
        return;
    const std::string folder = Folder();
    // Only an absolute path is taken; an empty or relative one leaves the dialog as it was.
    if (folder.empty() || folder[0] != '/')
        return;
    const SpanExportChoices c = Choices();
    if (!c.cut && !c.burn_in && !c.package)
        return;
    // Stored before the picture is asked for, so boxes changed during the wait do not alter this
    // export.
    job_.folder = folder;
    job_.choices = c;
    if (c.package && snapshot_) {
        // The page's picture of the map, as the map view shows it now.
        taking_snapshot_ = true;
        GetDlgItem(IDC_EXPORT_START)->EnableWindow(FALSE);
        GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText(AfxTranslate("正在截取地图…"));
        // The callback holds the handle, not this, and looks the dialog up when the picture
        // arrives; if none is found the picture is dropped.
        const HWND self = GetSafeHwnd();
        snapshot_([self](std::string png) {
            if (CExportDlg* d = static_cast<CExportDlg*>(CWnd::FromHandle(self))) {
                d->taking_snapshot_ = false;
                d->Begin(std::move(png));
            }
        });
        return;
    }
    Begin(std::string());
}

void CExportDlg::Begin(std::string map_png)
{
    // A copy, so job_ keeps its span and a second export can be started from the same dialog.
    SpanExportJob job = job_;
    job.map_png = std::move(map_png);
    if (!StartSpanExport(owner_window_, WM_SPAN_EXPORT_PROGRESS, WM_SPAN_EXPORTED,
                         std::move(job))) {
        // running_ is still false here, so this enables the start button again after OnStart
        // greyed it for the picture.
        ShowChoices(Choices());
        return;
    }
    // Set before the two calls below: ShowChoices greys the boxes by it, and ShowProgress returns
    // at once without it.
    running_ = true;
    started_ = std::chrono::steady_clock::now();
    ShowChoices(Choices());
    ShowProgress(0);
}

void CExportDlg::ShowProgress(int thousandths)
{
    // Progress that arrives after ShowEnd is ignored, so it cannot overwrite the closing text.
    if (!m_hWnd || !running_)
        return;
    progress_.SetShare(thousandths);
    std::string text = TelemetryMessage("导出中 %s", std::to_string(thousandths / 10) + "%");
    // The time left, once there is enough done to tell: at the pace so far.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Waits for 2% and one second, as a pace taken from less would jump about; it also keeps the
    // division below away from zero.
    if (thousandths >= 20 && elapsed >= 1.0) {
        // After 30 s at 250 thousandths, 30 * 750 / 250 gives 90 s left, shown as "1:30"; 65 s
        // shows as "1:05" and 45 s as "45 s".
        const int left =
            static_cast<int>(std::lround(elapsed * (1000 - thousandths) / thousandths));
        const std::string when = left >= 60
                                     ? std::to_string(left / 60) + ":" +
                                           (left % 60 < 10 ? "0" : "") + std::to_string(left % 60)
                                     : std::to_string(left) + " s";
        text += "  " + TelemetryMessage("剩余约 %s", when);
    }
    GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText(text.c_str());
}

void CExportDlg::ShowEnd(bool ok, const std::string& text)
{
    // Cleared even without a window, and before ShowChoices, which enables the boxes by it.
    running_ = false;
    if (!m_hWnd)
        return;
    // A failed or cancelled export leaves the bar at the share it had reached.
    if (ok)
        progress_.SetShare(1000);
    GetDlgItem(IDC_EXPORT_STATUS)->SetWindowText(text.c_str());
    ShowChoices(Choices());
}

void CExportDlg::OnCancel()
{
    // While the export is written, Cancel stops it (the end arrives from
    // the worker); otherwise it closes the dialog.
    if (running_) {
        CancelSpanExport();
        return;
    }
    // Hidden rather than destroyed, so the next Open finds the window and its controls in place.
    ShowWindow(SW_HIDE);
}
