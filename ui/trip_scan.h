// Reads the clips of a trip on a worker thread: the folders' video files
// (trip/clip_scan.h) and the files given, each probed once (trip/clip_info.h),
// handed to the window in batches as they are read, so the first trip can
// play while the rest of a large folder is still being read.
//
// Threads: StartTripScan and StopTripScan on the window thread; the worker
// posts the window's message (wParam the scan's number, lParam a
// TripScanBatch* the handler owns and deletes). One scan runs at a time.
#pragma once
#include <string>
#include <vector>

#include "platform/wnd.h"
#include "trip/clip_info.h"

struct TripScanBatch {
    std::vector<ClipInfo> clips; // playable or not; in the order read
    bool last = false;           // no batch of this scan follows
    size_t videos_found = 0;     // video files found so far
    std::string empty_folder;    // set on the last batch when nothing was found: what was opened
};

// Stops the scan running (if any) and starts reading `paths` (folders and
// files) for the window; returns the new scan's number. Unplayable clips and
// clips without a GPS track are listed on standard error.
unsigned StartTripScan(CWnd* window, UINT message, std::vector<std::string> paths);
// Stops the running scan: the worker ends after the clip it is reading, and
// this returns once it has. Nothing it read afterwards is posted.
void StopTripScan();
