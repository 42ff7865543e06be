// "导出片段…": the dialog Ctrl+E opens over the window when a span is marked.
// It shows the span, takes the folder the export goes into (a new one,
// filled in with the videos folder's Wayloom/CLIP_IN-OUT), what to write
// ("剪辑" the cut, "烧录版" the burned-in version with its inset, track
// drawing and quality, "证据包" the package and its zip; remembered), and
// while the export runs (ui/span_export.h) a progress bar, the share
// done and the time left; "取消" cancels a running export, or closes the dialog. A package
// asks the map view for its picture first.
// Modeless; window thread. The main dialog owns it and hands it the
// worker's progress and end.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/dialog.h"
#include "span_export.h"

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
    // Takes the map view's picture and hands its PNG bytes ("" none) to the
    // function it is given, on the window thread.
    using MapSnapshot = std::function<void(std::function<void(std::string)>)>;

    CExportDlg();

    // Shows the dialog for `job`'s span (its source and marks set; the
    // folder box gets job.folder, the choices the remembered ones). Creates
    // it the first time. `snapshot` may be empty (no map picture).
    void Open(CWnd* owner, SpanExportJob job, MapSnapshot snapshot);
    // From the main dialog: the worker's progress (thousandths) and its end.
    void ShowProgress(int thousandths);
    void ShowEnd(bool ok, const std::string& text);
    bool Running() const { return running_; }
    // The export's folder as the box holds it.
    std::string Folder();
    // The choices as the boxes show them.
    SpanExportChoices Choices() const;
    const CExportProgress& Progress() const { return progress_; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnStart();
    afx_msg void OnChoice();
    afx_msg void OnQualityHigh();
    afx_msg void OnQualityNormal();
    afx_msg void OnQualitySmall();
    DECLARE_MESSAGE_MAP()

  private:
    void ShowChoices(const SpanExportChoices& c);
    void SetQuality(const std::string& quality);
    // Starts the worker once the map's picture (if any) is there.
    void Begin(std::string map_png);

    CExportProgress progress_;
    CButton cut_, burn_in_, package_, zip_, inset_, track_map_, high_, normal_, small_;
    CWnd* owner_window_ = nullptr; // the main dialog: the worker posts to it
    SpanExportJob job_;
    MapSnapshot snapshot_;
    bool running_ = false;
    bool taking_snapshot_ = false;
    std::chrono::steady_clock::time_point started_; // of the running export
};
