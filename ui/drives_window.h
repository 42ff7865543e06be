// The drives list: a window of its own beside the main one, listing the trips
// of the opened folder by day (drive_rows.h), the one playing marked, and
// under it the figures of the clip and the trip that play. A click (or Enter)
// on a trip hands its index to the owner, which plays it. Escape or closing
// hides it; it is made again on the next Open.
//
// Thread: the window thread.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "drive_rows.h"
#include "platform/dialog.h"
#include "platform/list_box.h"

constexpr UINT IDD_DRIVES_DIALOG = 110;
constexpr int IDC_DRIVES_LIST = 1201;
constexpr int IDC_DRIVES_FIGURES = 1202;

class CDrivesDialog : public CDialog
{
  public:
    CDrivesDialog();

    // Shows the window (making it on first use), over `owner`.
    void Open(CWnd* owner);
    bool IsOpen() const;
    // Shows these rows (kept when they have not changed) with the playing
    // trip's row selected, and the figures text under them.
    void Show(const std::vector<DriveRow>& rows, const std::string& figures);

    // Called with a trip's index when the user chooses its row.
    std::function<void(size_t)> on_choose;

    CListBox& List() { return list_; }
    const std::string& FiguresShown() const { return figures_; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    afx_msg void OnChosen();
    DECLARE_MESSAGE_MAP()

  private:
    void Fill();
    CListBox list_;
    CStatic figures_label_;
    std::vector<DriveRow> rows_;
    std::string figures_;
    bool filled_ = false;
};

// Registers the window's template (once, at start-up).
void RegisterDrivesResources();
