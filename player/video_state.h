// The record of one playback (the engine-wide state is the engine record).
//
// A VideoState is allocated zero-filled in one piece by playback_open and freed by
// playback_close on the event-loop thread. Groups of fields say who owns them.
#pragma once
#include "engine_record.h"
#include "gps/demuxer.h"
#include "decode_pace.h"
#include "packet_queue.h"
#include "picture_zoom.h"
#include "player_window.h"
#include "subpicture_queue.h"
#include "visualisation.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

// A sample format as the audio output holds it: the low 32 bits of the channel
// mask, the channel count, the rate and the sample format.
struct AudioFormat {
    int sample_rate;
    int channels;
    int64_t channel_layout;
    AVSampleFormat sample_format;
};

// "No value" of a presentation time held as a double: -2^63.
constexpr double NO_PTS = -9223372036854775808.0;

// One slot of the picture queue.
struct QueuedPicture {
    double pts;           // seconds on the stream's clock
    int64_t byte_pos;     // of the packet the picture came from, -1 unset
    int discard;          // thrown away unseen by the refresh (after a flush)
    SDL_Overlay* overlay; // YV12, owned by the slot, reused
    int width;
    int height;
    AVRational sample_aspect;
    int overlay_ready;  // overlay exists for width x height
    int landing_serial; // the seek this picture lands (seek_landing.h), 0 none
};

constexpr int PICTURE_QUEUE_SIZE = 4;

// Which planes of a picture are converted (key y shows the luma alone).
enum PlaneMode : int {
    PLANE_MODE_ALL = 0,
    PLANE_MODE_LUMA = 1,
};

struct VideoState {
    // Threads: written by the thread that starts them, joined by playback_close or
    // component_close.
    SDL_Thread* demux_thread_handle;
    SDL_Thread* video_thread_handle;
    SDL_Thread* refresh_thread_handle;

    // Input: set by playback_open, read-only afterwards.
    const AVInputFormat* forced_format;

    // Control flags: single words written whole by one thread, read by others.
    // stop_requested: set by event-loop code that ends the playback (a key, a
    // quit event, the end of the input, a display failure); the loop then runs
    // engine_shutdown once, after the handler that set it. Event-loop thread only.
    int stop_requested;
    std::atomic<int> quit_requested;
    std::atomic<int> refresh_forced;
    std::atomic<int> paused;
    int demux_paused; // demux thread only
    std::atomic<int> attached_pictures_wanted;

    // Seek request: the requester writes the fields while seek_requested is clear and
    // sets it last; the demux thread reads them after seeing the flag and clears it.
    std::atomic<int> seek_requested;
    int seek_flags;        // only AVSEEK_FLAG_BYTE is used
    int seek_key_frame;    // 1: show the key frame the input lands on, not the target
    int64_t seek_target;   // microseconds, or bytes with the byte bit
    int64_t seek_relative; // same unit; 0 for an absolute seek
    // Landing of the seeks (seek_landing.h): atomic words, see there.
    std::atomic<int> seek_serial;
    std::atomic<int> landed_serial;
    std::atomic<double> landing_target; // seconds; NO_PTS for a byte seek

    // Demuxer: owned by the demux thread from its start to its end. The demux thread
    // sets input_ready (after `demuxer`, the streams and the `bytes` decision)
    // once the input is open; the event loop reads the demuxer for the commands
    // only after it has seen input_ready.
    std::atomic<int> read_pause_result; // demux thread; read by toggle_pause
    DemuxerContext* demuxer;
    std::atomic<int> input_ready;
    std::atomic<int> audio_stream_index;
    std::atomic<int> end_of_input; // written by demux, read by the refresh

    // Clocks and audio synchronisation. The audio clock pair is written by the
    // audio callback, the video clock by the event loop; each read whole.
    SyncMode master_clock_kind; // copied from `sync`
    std::atomic<double> audio_clock_pts;
    std::atomic<double> audio_clock_drift;
    double audio_decode_clock;
    double sync_diff_sum;
    double sync_diff_coef;
    double sync_diff_threshold;
    int sync_diff_count;
    // Playback speed (playback_speed.h): the free clock, read whole like the others;
    // free_clock_anchored is cleared by a seek request and set by the next anchor.
    // audio_tempo is the audio callback's (audio_tempo.h), freed with the stream.
    std::atomic<double> free_clock_pts;
    std::atomic<double> free_clock_drift;
    std::atomic<int> free_clock_anchored;
    struct AudioTempo* audio_tempo;
    DecodePace video_pace; // decoder thread only (speed_decode.h)
    // The picture time the map's trace was last given (speed_trace.h); event-loop
    // thread. 0 at the start stands for "none": a first picture at 0 matches as at 1x.
    int64_t trace_reported_us;

    // Audio: opened and closed by component_open/close; the device callback reads
    // them while the device runs.
    AVStream* audio_stream;
    AVCodecContext* audio_codec; // decoder context owned by the component
    PacketQueue audio_queue;
    int audio_device_bytes;
    AudioFormat audio_source;
    AudioFormat audio_target;
    unsigned audio_out_size;
    unsigned audio_out_index;
    int audio_unplayed_bytes;
    AVPacket audio_packet;      // the packet taken last
    AVPacket audio_packet_rest; // its part not yet decoded
    const uint8_t* audio_out;
    struct SwrContext* resampler;
    AVFrame* audio_frame;
    int audio_decoder_has_output; // audio callback only
    // The decoder gave out all it had after the end-of-input packet and the callback
    // has handed its last sound on; cleared by a flush or a packet with data.
    // Written by the audio callback, read by the refresh.
    std::atomic<int> audio_drained;
    double audio_skip_until;  // audio callback only: sound before it
    int audio_landing_serial; // is dropped after that seek's marker
    uint8_t resample_buffer[768000];
    uint8_t silence_buffer[1024];

    // Visualisation. sample_ring, sample_ring_index and audio_unplayed_bytes are
    // written by the audio callback and read by the event loop, both under
    // sample_ring_mutex (not SDL's audio lock: the callback may wait for packets
    // while holding that). `visual` is the event loop's; its release also runs
    // under the display's surface lock.
    std::atomic<ShowMode> show_mode;       // never SHOW_MODE_AUTO once set
    int16_t sample_ring[SAMPLE_RING_SIZE]; // the latest output samples, as played
    int sample_ring_index;
    std::mutex sample_ring_mutex;
    AudioVisualState visual;

    // Subtitles.
    SDL_Thread* subtitle_thread_handle;
    std::atomic<int> subtitle_stream_index;
    AVStream* subtitle_stream;
    AVCodecContext* subtitle_codec;
    PacketQueue subtitle_queue;
    // Decoded bitmap subtitles: the subtitle thread fills, the event loop retires
    // and blends; the queue has its own lock (subpicture_queue.h).
    SubpictureQueue subpictures;

    // Video: opened and closed by component_open/close on the demux or event-loop
    // thread; the decoder thread owns video_codec while it runs.
    std::atomic<int> video_stream_index;
    AVStream* video_stream;
    AVCodecContext* video_codec;
    PacketQueue video_queue;

    // Frame timing (event-loop thread; reset by the decoder under picture_mutex on
    // a flush).
    double display_timer;
    double last_shown_pts;
    double last_frame_duration;
    std::atomic<double> video_clock_pts;
    std::atomic<double> video_clock_drift;
    std::atomic<int64_t> video_clock_pos;
    std::atomic<int> late_drops;   // counted here, read by the status line and tests
    std::atomic<int> shown_count;  // pictures the refresh has shown
    std::atomic<double> shown_pts; // time of the picture shown last
    std::atomic<int> refresh_pending;
    // Wall-clock us at which the refresh expects the next picture due, 0 when
    // it does not know; written by the event loop, read by the refresh timer.
    std::atomic<int64_t> refresh_due_us;
    std::atomic<int> step_mode;

    // Pictures: picture_count, overlay_ready, discard and the timing fields above
    // change under picture_mutex; picture_write_index is the decoder's,
    // picture_read_index the refresh's.
    QueuedPicture picture_queue[PICTURE_QUEUE_SIZE];
    int picture_count;
    int picture_read_index;
    int picture_write_index;
    SDL_mutex* picture_mutex;
    SDL_cond* picture_cond;
    struct SwsContext* scaler;
    struct SwsContext* display_scaler; // overlay to surface (overlay_draw.h); event loop
    uint8_t* chroma_scratch;           // luma-only conversion target
    int chroma_scratch_size;
    double video_decode_clock;
    std::atomic<int> early_drops;
    double last_dropped_pts;
    int64_t last_dropped_pos;
    int video_decoder_has_output;   // decoder thread only
    std::atomic<int> video_drained; // decoder gave out every picture it had
    // Decoder thread only: a seek being landed drops the pictures before
    // video_skip_until, keeping the latest in video_held_frame for a target past
    // the last picture.
    int video_landing_serial; // 0: no landing under way
    int video_marker_serial;  // of the last seek marker taken
    double video_skip_until;
    AVFrame* video_held_frame;

    // Input path, copied by playback_open.
    char path[1024];

    // Display: written by the event-loop thread; the size is also read by others.
    int display_left;
    int display_top;
    std::atomic<int> display_width;
    std::atomic<int> display_height;
    int area_width;        // the window's video area the surface was last set for
    int area_height;       // (0 x 0 until then, and while the window gives no size)
    SDL_Rect picture_rect; // where the last picture was drawn; under the surface lock
    PictureZoom zoom;      // the digital zoom (picture_zoom.h); event-loop thread

    // Stream cycling: -1 until a stream of that kind is opened.
    int last_video_index;
    int last_audio_index;
    int last_subtitle_index;

    // Woken when a consumer runs dry; the demux thread waits on it with its own mutex.
    SDL_cond* demux_wakeup;

    std::atomic<PlaneMode> plane_mode;

    // The clip's other cameras (channel_compose.h): opened by playback_open from
    // the window's plan, composed by the display (event loop), closed by
    // playback_close. Null when the clip has one channel.
    struct ChannelSet* channels;

    // Pre-opened next input (next_input.h): 1 while held back, 2 held back and
    // failed to open, 0 once it took over (or for any other playback); set by
    // playback_open, then by the event loop or the demux thread. overlay_asked:
    // its decoder waits for an overlay (set by the decoder, cleared by the loop).
    std::atomic<int> held_back;
    std::atomic<int> overlay_asked;
};

// The engine-wide state around the playbacks is the engine record (engine_record.h).
