// Ctrl+S off the window thread: decoding the picture again and writing the PNG
// (ui/still_capture.h) take a moment on a large clip, during which the window
// keeps drawing and answering.
//
// Threads: StartStillSave and StopStillSave on the window thread; the worker
// posts the window's message (wParam 0, lParam a StillSaved* the handler owns
// and deletes). One save runs at a time.
#pragma once
#include <cstdint>
#include <string>

#include <vector>

#include "camera_still.h"
#include "platform/wnd.h"

struct StillSaved {
    bool ok = false;
    std::string saved; // the file written, when ok
    std::string error; // why not, otherwise
    int64_t picture_us = 0;
};

// Starts saving the picture of `clip` at `picture_us` with `text` under it.
// False, with nothing started, while an earlier save still runs.
bool StartStillSave(CWnd* window, UINT message, const std::string& clip, int64_t picture_us,
                    const std::string& text);
// The same for several cameras (camera_still.h): cameras[0] the one shown large.
bool StartCameraStillSave(CWnd* window, UINT message, std::vector<StillCamera> cameras,
                          ChannelLayout layout, int corner, const std::string& text);
// Returns once no save runs; what a running one writes is still posted.
void StopStillSave();
