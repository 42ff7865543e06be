/*
 * Shows the drives list and its line of figures in a dialog that stays open beside its owner. Show
 * stores the latest rows and figures, and Fill copies them into the controls only while the dialog
 * runs, so data may arrive before the window exists. A double click on a trip's row passes its
 * index to on_choose.
 */
#include "drives_window.h"

#include "platform/translate.h"

BEGIN_MESSAGE_MAP(CDrivesDialog, CDialog)
ON_LBN_DBLCLK(IDC_DRIVES_LIST, OnChosen)
END_MESSAGE_MAP()

CDrivesDialog::CDrivesDialog() : CDialog(IDD_DRIVES_DIALOG, nullptr) {}

void CDrivesDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRIVES_LIST, list_);
    DDX_Control(dx, IDC_DRIVES_FIGURES, figures_label_);
}

BOOL CDrivesDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(AfxTranslate("行程列表")); // captions are not translated by the template
    // A new window starts with an empty list, so rows kept from an earlier one must be added
    // again.
    filled_ = false;
    Fill();
    return TRUE;
}

void CDrivesDialog::Open(CWnd* owner)
{
    if (IsRunning()) {
        ShowWindow(SW_SHOW);
        return;
    }
    if (GetSafeHwnd())
        DestroyWindow();
    Create(IDD_DRIVES_DIALOG, owner);
}

bool CDrivesDialog::IsOpen() const
{
    return IsRunning() && IsWindowVisible();
}

void CDrivesDialog::Show(const std::vector<DriveRow>& rows, const std::string& figures)
{
    // The same rows with other texts (the mark moved, other units) are
    // changed in place: the list keeps its scroll position.
    bool same = filled_ && rows.size() == rows_.size();
    // This must run before rows_ is replaced below, since it compares the new rows with those the
    // list holds.
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].heading == rows_[i].heading && rows[i].trip == rows_[i].trip;
    if (same && IsRunning()) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].text != rows_[i].text)
                list_.SetText(static_cast<int>(i), rows[i].text);
    } else {
        filled_ = false;
    }
    rows_ = rows;
    figures_ = figures;
    Fill();
}

void CDrivesDialog::Fill()
{
    if (!IsRunning())
        return;
    if (!filled_) {
        list_.ResetContent();
        for (const DriveRow& r : rows_) {
            const int at = list_.AddString(r.text, r.heading);
            list_.SetItemData(at, r.trip);
        }
        filled_ = true;
    }
    // Without a marked row this stays LB_ERR, which clears the selection.
    int playing = LB_ERR;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].text.rfind("\u25b6", 0) == 0)
            playing = static_cast<int>(i);
    if (list_.GetCurSel() != playing)
        list_.SetCurSel(playing);
    figures_label_.SetWindowText(figures_.c_str());
}

void CDrivesDialog::OnChosen()
{
    const int row = list_.GetCurSel();
    // Headings are no trips; they also carry -1 as item data, which the check below refuses.
    if (row == LB_ERR || list_.IsHeading(row))
        return;
    const intptr_t trip = list_.GetItemData(row);
    if (trip >= 0 && on_choose)
        on_choose(static_cast<size_t>(trip));
}

void CDrivesDialog::OnCancel()
{
    // Hiding keeps the dialog running, so the next Open only has to show it again.
    ShowWindow(SW_HIDE);
}

void CDrivesDialog::OnOK()
{
    // Enter on a row chooses it (the list's own key); elsewhere it does nothing.
}

void RegisterDrivesResources()
{
    DialogTemplate t;
    t.caption = "行程列表";
    t.cx = 300;
    t.cy = 236;
    t.font_face = "MS Shell Dlg";
    t.font_points = 9;
    t.menu_id = 0;
    t.controls = {
        {IDC_DRIVES_LIST, ControlKind::ListBox, nullptr, 4, 4, 292, 192, WS_VISIBLE | WS_TABSTOP},
        {IDC_DRIVES_FIGURES, ControlKind::Static, "", 4, 200, 292, 32, WS_VISIBLE | SS_LEFT},
    };
    RegisterDialogTemplate(IDD_DRIVES_DIALOG, t);
}
