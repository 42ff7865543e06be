// Where the file's pictures are stored and when they are shown, taken from
// the demuxer's sample index, so that blocks stored between pictures can be
// given the time of the pictures next to them.
#pragma once
#include <cstdint>
#include <vector>

struct AVFormatContext;

struct VideoClock {
    struct Sample {
        int64_t pos;     // file offset of the sample
        int64_t time_us; // its time stamp, presentation clock
    };
    std::vector<Sample> by_pos; // sorted by pos
    int64_t first_us = 0;       // the first picture's time; 0 without video
};

// Builds the clock from the first video stream's index. Reads nothing from
// the file. Any thread.
void video_clock_build(const AVFormatContext* format, VideoClock* clock);

// Time of the picture stored right after `offset`, when the offset lies
// between two stored pictures. Returns false when it does not (e.g. the data
// was appended after all media).
bool video_clock_time_after(const VideoClock& clock, int64_t offset, int64_t* time_us);
