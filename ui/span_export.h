// The export of the marked span off the window thread ("导出片段…",
// ui/export_dialog.h): its evidence package (export/package.h), by default
// into the videos folder's Wayloom/CLIP_IN-OUT/, with the progress posted as
// it goes. Closing the window cancels it.
//
// Threads: StartSpanExport, CancelSpanExport and StopSpanExport on the window
// thread; the worker posts `progress` (wParam the share done in thousandths,
// lParam 0) and, once, `done` (lParam a SpanExported* the handler owns and
// deletes). One export runs at a time.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wnd.h"

struct SpanExported {
    bool ok = false;
    std::string folder; // the package, when ok
    std::string error;  // why not, otherwise ("cancelled" for a cancel)
    std::string note;   // where the cut starts when earlier than marked, ...
};

// Starts the package of [in_us, out_us) of `clip` into `folder`. False, with
// nothing started, while an earlier export still runs.
bool StartSpanExport(CWnd* window, UINT progress, UINT done, const std::string& clip, int64_t in_us,
                     int64_t out_us, const std::string& folder);
// Asks a running export to stop; it then posts its `done` with "cancelled".
void CancelSpanExport();
// True while an export runs.
bool SpanExportRunning();
// Returns once no export runs (cancelling the one that does).
void StopSpanExport();

// Where Ctrl+E puts the package of [in_us, out_us) of `clip`:
// VIDEOS/Wayloom/NAME_hh-mm-ss.mmm-hh-mm-ss.mmm. Pure apart from the folder lookup.
std::string SpanExportFolder(const std::string& clip, int64_t in_us, int64_t out_us);
