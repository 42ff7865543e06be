// The export of the marked span off the window thread ("导出片段…",
// ui/export_dialog.h): what the dialog's choices ask for (the cut, its
// burned-in version, the evidence package, its zip) into one new folder, by
// default the videos folder's Wayloom/CLIP_IN-OUT/, with the progress
// posted as it goes. Closing the window cancels it.
//
// Threads: StartSpanExport, CancelSpanExport and StopSpanExport on the window
// thread; the worker posts `progress` (wParam the share done in thousandths,
// lParam 0) and, once, `done` (lParam a SpanExported* the handler owns and
// deletes). One export runs at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wnd.h"
#include "trip/clip_info.h"
#include "trip/trip_group.h"

struct SpanExported {
    bool ok = false;
    std::string folder; // the package, when ok
    std::string error;  // why not, otherwise ("cancelled" for a cancel)
    std::string note;   // where the cut starts when earlier than marked, ...
};

// What "导出片段…" is asked to write. Plain record.
struct SpanExportChoices {
    bool cut = false;               // the cut(s) with their tracks
    bool burn_in = false;           // the burned-in version(s)
    bool package = true;            // the evidence package (it holds the cuts, and the
                                    // burned-in versions when burn_in)
    bool zip = false;               // the package's zip beside it
    bool inset = true;              // burned in: the other channel's picture
    bool track_map = true;          // burned in: the drawing of the track
    std::string quality = "normal"; // "high", "normal" or "small"
};

// The span: of one clip (`clip`, on its clock), or of a trip the window has
// read (`trip_clips` and `trip`, on the trip's clock; `clip` names it).
struct SpanExportJob {
    std::string clip;
    bool over_trip = false;
    std::vector<ClipInfo> trip_clips;
    Trip trip;
    int64_t in_us = 0, out_us = 0;
    std::string folder;
    SpanExportChoices choices;
    std::string map_png; // the map view's picture for the package's page ("" none)
};

// Starts `job`. False, with nothing started, while an earlier export still runs.
bool StartSpanExport(CWnd* window, UINT progress, UINT done, SpanExportJob job);
// Asks a running export to stop; it then posts its `done` with "cancelled".
void CancelSpanExport();
// True while an export runs.
bool SpanExportRunning();
// Returns once no export runs (cancelling the one that does).
void StopSpanExport();

// Where Ctrl+E puts the export of [in_us, out_us) of `clip`:
// VIDEOS/Wayloom/NAME_hh-mm-ss.mmm-hh-mm-ss.mmm, with "-2", "-3", ... after
// it when that is taken already. Pure apart from the folder lookups.
std::string SpanExportFolder(const std::string& clip, int64_t in_us, int64_t out_us);

// The choices as the dialog last left them, and their keeping (the
// program's settings, group "Export"). Window thread.
SpanExportChoices LoadSpanExportChoices();
void SaveSpanExportChoices(const SpanExportChoices& choices);
