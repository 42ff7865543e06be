// The number of threads a video decoder gets when the settings name none.
#pragma once

// The cores this process may run on (its affinity), at most 4, at least 1.
// Each frame thread holds one picture back before the first comes out: with
// the library's own choice (cores + 1, 16 here) the first picture of a 1080p
// clip came about 50 ms later than with 4, and more threads than that add
// nothing a camera's clips need while they cost time in waking each other.
// Any thread.
int video_decoder_threads();
