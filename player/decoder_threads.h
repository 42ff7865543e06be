// The number of threads a video decoder gets when the settings name none.
#pragma once

// Eight threads for each 1920x1080 worth of picture (at least eight, for any
// smaller picture), never more than the cores this process may run on nor 16.
// Each frame thread holds one picture back before the first comes out: with
// the library's own choice (cores + 1, 16 here) the first picture of a 1080p
// clip came about 50 ms later than with 4. Four, though, cost a 1080p clip
// half its decoding speed on a machine with many cores, which playing at 8x
// or 16x needs; eight keep most of both. A 2160p picture is four times the
// work and gets the threads it keeps busy.
// `width` and `height` in pixels (0 when unknown: eight). Any thread.
int video_decoder_threads(int width, int height);
