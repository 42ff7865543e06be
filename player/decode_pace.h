// What the video decoder remembers from picture to picture and from one key
// frame to the next at high speeds (speed_decode.h). Decoder thread only;
// zero-filled with the playback.
#pragma once

struct DecodePace {
    int known;               // a key frame has been seen (the four fields below are set)
    double last_key_time;    // seconds on the stream clock
    double last_key_lag;     // the master clock minus that time when it was sent
    double growth;           // how much the lag grew over the last group decoded whole
    double interval;         // between the last two key frames, 0 while not known
    int last_whole;          // that group was decoded whole
    int key_frames_only;     // the current group is decoded as key frames only
    int kept_known;          // a picture has been kept for showing since the start
    double last_kept;        // its time, seconds on the stream clock
    double last_queued_wall; // wall seconds when a picture last went on to be shown
    double last_sent;        // time of the last packet given to the decoder, seconds
    double pipeline;         // how far the packets run ahead of the pictures out, seconds
};
