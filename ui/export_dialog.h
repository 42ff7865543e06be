// "导出片段…": the dialog Ctrl+E opens over the window when a span is marked.
// It shows the span, takes the folder the package goes into (a new one,
// filled in with the videos folder's Wayloom/CLIP_IN-OUT), and while the
// package is written (ui/span_export.h) a progress bar and the share done;
// "取消" cancels a running export, or closes the dialog.
// Modeless; window thread. The main dialog owns it and hands it the
// worker's progress and end.
#pragma once
#include <string>

#include "platform/dialog.h"

// Registers the dialog's template (once, before the first Create).
void RegisterExportDialogTemplate();

// The progress bar: an owner-painted strip, filled to the share done.
class CExportProgress : public CStatic
{
  public:
    // Share done in thousandths (0..1000); repaints.
    void SetShare(int thousandths);
    int Share() const { return share_; }

  protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

  private:
    int share_ = 0;
};

class CExportDlg : public CDialog
{
  public:
    CExportDlg();

    // Shows the dialog for [in_us, out_us) of `clip`, its folder box set to
    // `folder`. Creates it the first time.
    void Open(CWnd* owner, const std::string& clip, int64_t in_us, int64_t out_us,
              const std::string& folder);
    // From the main dialog: the worker's progress (thousandths) and its end.
    void ShowProgress(int thousandths);
    void ShowEnd(bool ok, const std::string& text);
    bool Running() const { return running_; }
    // The export's folder as the box holds it.
    std::string Folder();
    const CExportProgress& Progress() const { return progress_; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnStart();
    DECLARE_MESSAGE_MAP()

  private:
    CExportProgress progress_;
    CWnd* owner_window_ = nullptr; // the main dialog: the worker posts to it
    std::string clip_;
    int64_t in_us_ = 0, out_us_ = 0;
    bool running_ = false;
};
