// The number of threads a video decoder gets when the settings name none.
#pragma once

// Four threads for each 1920x1080 worth of picture (at least four, for any
// smaller picture), never more than the cores this process may run on nor 16.
// Each frame thread holds one picture back before the first comes out: with
// the library's own choice (cores + 1, 16 here) the first picture of a 1080p
// clip came about 50 ms later than with 4, and more threads than that add
// nothing a 1080p camera's clips need while they cost time in waking each
// other; a 2160p picture is four times the work and keeps its threads busy.
// `width` and `height` in pixels (0 when unknown: four). Any thread.
int video_decoder_threads(int width, int height);
