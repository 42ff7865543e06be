// Engine-wide settings with their fixed defaults.
//
// Nothing outside sets them; the engine itself changes `bytes`, `infbuf` and `loop`
// and those keep their new value for the rest of the process. Those three are
// written during a playback by its demux thread alone (`bytes` and `infbuf` once,
// after the open; `loop` counted down at each end of the input) while the event
// loop reads `bytes` and `loop`: they are atomic words. So is `fs`, which the event
// loop flips at the f key. The others are not changed while a playback runs.
#pragma once
#include "show_mode.h"

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavformat/avformat.h>
}

// An int setting the engine changes while other threads read it: loads and stores
// are atomic. Copying (the reset) happens only while no playback runs.
struct SharedSetting {
    std::atomic<int> value;
    SharedSetting(int v = 0) : value(v) {}
    SharedSetting(const SharedSetting& other) : value(other.value.load()) {}
    SharedSetting& operator=(const SharedSetting& other)
    {
        value = other.value.load();
        return *this;
    }
    SharedSetting& operator=(int v)
    {
        value = v;
        return *this;
    }
    operator int() const { return value.load(); }
};

// Which clock the others follow (`sync`).
enum SyncMode : int {
    SYNC_AUDIO = 0,
    SYNC_VIDEO = 1,
    SYNC_EXTERNAL = 2,
};

// Seeking by bytes (`bytes`); AUTO is decided once the input is open.
enum ByteSeek : int {
    BYTE_SEEK_AUTO = -1,
    BYTE_SEEK_OFF = 0,
    BYTE_SEEK_ON = 1,
};

// Dropping late pictures (`framedrop`); AUTO drops them while another clock leads.
enum FrameDrop : int {
    FRAME_DROP_AUTO = -1,
    FRAME_DROP_OFF = 0,
    FRAME_DROP_ON = 1,
};

struct EngineSettings {
    int an = 0;           // no audio stream, SDL without audio
    int vn = 0;           // no video or subtitle stream
    int nodisp = 0;       // no display (implies vn)
    SharedSetting fs = 0; // full-screen mode; key f flips it (the event loop)
    int vst = -1;         // wanted stream numbers, -1 = best
    int ast = -1;
    int sst = -1;
    int64_t ss = AV_NOPTS_VALUE;          // start position, microseconds; AV_NOPTS_VALUE = none
    int64_t t = AV_NOPTS_VALUE;           // how much to play, microseconds; AV_NOPTS_VALUE = none
    SharedSetting bytes = BYTE_SEEK_AUTO; // a ByteSeek
    const AVInputFormat* f = nullptr;     // forced input format
    int stats = 1;                        // format dump, status line, final newline
    int bug = 1;                          // decoder workaround flags
    int fast = 0;                         // decoder fast mode
    int genpts = 0;                       // demuxer generates missing time stamps
    int drp = -1;                         // time stamp choice: 0 dts, 1 pts, -1 best effort
    int lowres = 0;
    int skiploop = 0;
    int skipframe = 0;
    int skipidct = 0;
    int idct = 0;
    int ec = 3;                 // error concealment mask
    SyncMode sync = SYNC_AUDIO; // master clock
    int autoexit = 0;           // end the playback once input and queues are exhausted
    int exitonkeydown = 0;
    SharedSetting loop = 1; // times to play the input, 0 = without end; counted down
    FrameDrop framedrop = FRAME_DROP_AUTO;
    SharedSetting infbuf = -1;              // unlimited queues; -1 auto (1 for real-time sources)
    int rdftspeed = 20;                     // milliseconds
    ShowMode showmode = SHOW_MODE_AUTO;     // decide per playback
    const char* video_codec_name = nullptr; // the `codec` setting, per kind
    const char* audio_codec_name = nullptr;
    const char* subtitle_codec_name = nullptr;
    int scaler_flags = 4;                   // SWS_BICUBIC
    AVDictionary* codec_options = nullptr;  // decoder options (empty)
    AVDictionary* format_options = nullptr; // demuxer options (empty)
};

// The settings live in the engine record (engine.settings, engine_record.h).

// Puts every setting back to its default (the option dictionaries are freed).
// For tests and a fresh process only; never while a playback runs.
void engine_settings_reset();
