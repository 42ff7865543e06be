// What the display shows: the `showmode` setting, a playback's show_mode and the
// show-mode command.
#pragma once

// SHOW_MODE_AUTO is the setting's "decide per playback" (video when a video stream
// opens, else the spectrum); a playback's show_mode never stays at it.
enum ShowMode : int {
    SHOW_MODE_AUTO = -1,
    SHOW_MODE_VIDEO = 0,
    SHOW_MODE_WAVES = 1,
    SHOW_MODE_SPECTRUM = 2,
};
