// Ctrl+S with several cameras: the view as the window composes it (the
// layout, the inset's corner, the mirrored cameras), with the telemetry line
// under it, and beside it each camera's own picture as its file has it.
// Blocking I/O and decoding: a worker thread (still_worker.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/channel_plan.h"
#include "still_capture.h"

struct StillCamera {
    std::string path;
    int stream = -1;       // the file's video stream; -1 its best one
    int64_t pts_us = 0;    // the picture's time on that file's clock
    bool mirrored = false; // shown mirrored in the window
};

// Puts the pictures together as the window shows them, cameras[0] large.
// Pictures missing (width 0) stay black. Pure function.
StillPicture ComposeCameras(const std::vector<StillPicture>& pictures,
                            const std::vector<bool>& mirrored, ChannelLayout layout, int corner);

// Decodes every camera's picture, writes the composed view with `text` under
// it (named after cameras[0]'s clip, as a still of one camera is), then each
// camera's own picture under its own clip's name with "_own" before ".png". A camera that cannot be
// decoded stays black in the view and has no file of its own. *saved gets the
// view's path. False only when the main camera's picture or the view cannot be
// had.
bool SaveCameraStills(const std::vector<StillCamera>& cameras, ChannelLayout layout, int corner,
                      const std::string& text, std::string* saved, std::string* error);
