// Whether the camera locked a clip against being recorded over: an event
// (a bump, a hard braking, the user's button) is kept in a folder of its own
// (Event/, EMER/, Protected/, ...) or marked by the E of an event channel
// mark (20240501_081233_EF.mp4). Pure function, any thread.
#pragma once
#include "clip_name.h"

#include <string>

// `path`: the clip's path; `name`: what its file name says.
bool clip_is_locked(const std::string& path, const ClipName& name);
