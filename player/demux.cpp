#include "demux.h"

#include "engine_log.h"
#include "codec_options.h"
#include "next_input.h"
#include "engine_settings.h"
#include "player_messages.h"
#include "refresh.h"
#include "seek_landing.h"
#include "stream_component.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int READ_WAIT_MS = 10;
constexpr int END_DELAY_MS = 10;
constexpr int PAUSED_POLL_MS = 10;
constexpr int IDLE_POLL_MS = 100;

// What one pass of the read loop asks of the loop.
enum class Pass { next, stop, fail };

int load_count(const int* field)
{
    return __atomic_load_n(field, __ATOMIC_RELAXED);
}

// A queue counts as full enough with more than 5 packets, or when nothing uses it.
bool queue_satisfied(const PacketQueue& q, int stream_index)
{
    return load_count(&q.packet_count) > QUEUE_PACKET_MINIMUM || stream_index < 0 ||
           load_count(&q.aborted);
}

int total_bytes(const VideoState* vs)
{
    return load_count(&vs->audio_queue.byte_size) + load_count(&vs->video_queue.byte_size) +
           load_count(&vs->subtitle_queue.byte_size);
}

void wait_for_wakeup(VideoState* vs, SDL_mutex* wait_mutex, int ms)
{
    SDL_mutexP(wait_mutex);
    SDL_CondWaitTimeout(vs->demux_wakeup, wait_mutex, Uint32(ms));
    SDL_mutexV(wait_mutex);
}

// Waits until the playback is being closed (playback_close sets quit_requested
// and signals demux_wakeup).
void wait_for_close(VideoState* vs, SDL_mutex* wait_mutex)
{
    while (!vs->quit_requested)
        wait_for_wakeup(vs, wait_mutex, IDLE_POLL_MS);
}

// The window a playback reports to: none while it is a held-back next input,
// whose failures the window's own start of that clip reports, and whose track
// and duration reach the window when it claims it (next_input.h).
PlayerWindow* reporting_window(const VideoState* vs)
{
    return playback_held_back(vs) ? nullptr : engine.player_window;
}

// Opens the input and its streams (set-up). 0 on success, negative on failure.
int set_up(VideoState* vs)
{
    const EngineSettings& s = engine.settings;
    PlayerWindow* window = reporting_window(vs);
    const bool quiet = playback_held_back(vs);
    DemuxerContext* dc = demuxer_alloc();
    if (dc) {
        dc->format->interrupt_callback.callback = interrupt_callback;
        dc->format->interrupt_callback.opaque = vs;
        // A track read already is not read again.
        if (engine.player_window)
            dc->track = engine.player_window->KnownTrack(vs->path);
    }
    // The open consumes what it understands; a copy keeps the setting intact.
    AVDictionary* format_opts = nullptr;
    av_dict_copy(&format_opts, s.format_options, 0);
    int err = dc ? demuxer_open(&dc, vs->path, vs->forced_format, &format_opts) : AVERROR(ENOMEM);
    if (err < 0) {
        av_dict_free(&format_opts);
        demuxer_close(&dc);
        // The box has a fixed text; the log says which file and why.
        char why[AV_ERROR_MAX_STRING_SIZE * 2];
        demuxer_error_text(err, why, sizeof why);
        if (!quiet)
            engine_open_failed_box(vs->path, why);
        return err;
    }
    AVFormatContext* ic = dc->format;
    if (ic->iformat && std::strstr(ic->iformat->name, "tty")) {
        av_dict_free(&format_opts);
        if (!quiet) {
            engine_message_box(MSG_NOT_STANDARD_VIDEO);
            log_error(vs->path, -1);
        }
        demuxer_close(&dc);
        return -1;
    }
    if (const AVDictionaryEntry* left =
            av_dict_get(format_opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        engine_log(EngineLogLevel::Error, "Option %s not found.\n", left->key);
        av_dict_free(&format_opts);
        demuxer_close(&dc);
        return AVERROR_OPTION_NOT_FOUND;
    }
    av_dict_free(&format_opts);

    vs->demuxer = dc;
    if (window)
        window->SetTrackCursor(dc->track);
    if (s.genpts)
        ic->flags |= AVFMT_FLAG_GENPTS;

    const unsigned stream_count = ic->nb_streams;
    AVDictionary** opts = stream_info_options(ic, s.codec_options);
    err = avformat_find_stream_info(ic, opts);
    if (opts) {
        for (unsigned k = 0; k < stream_count; k++)
            av_dict_free(&opts[k]);
        av_freep(&opts);
    }
    if (err < 0) {
        if (!quiet)
            engine_log(EngineLogLevel::Error, "%s: could not find codec parameters\n", vs->path);
        return -1;
    }
    if (ic->pb)
        ic->pb->eof_reached = 0;

    if (engine.settings.bytes == BYTE_SEEK_AUTO)
        engine.settings.bytes =
            (ic->iformat->flags & AVFMT_TS_DISCONT) ? BYTE_SEEK_ON : BYTE_SEEK_OFF;

    if (s.ss != AV_NOPTS_VALUE) {
        int64_t target = s.ss;
        if (ic->start_time != AV_NOPTS_VALUE)
            target += ic->start_time;
        if (avformat_seek_file(ic, -1, INT64_MIN, target, INT64_MAX, 0) < 0)
            engine_log(EngineLogLevel::Warning, "%s: could not seek to position %0.3f\n", vs->path,
                       double(target) / AV_TIME_BASE);
    }

    for (unsigned k = 0; k < ic->nb_streams; k++)
        ic->streams[k]->discard = AVDISCARD_ALL;

    int video = -1, audio = -1, subtitle = -1;
    if (!s.vn)
        video = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, s.vst, -1, nullptr, 0);
    if (!s.an)
        audio = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, s.ast, video, nullptr, 0);
    if (!s.vn)
        subtitle = av_find_best_stream(ic, AVMEDIA_TYPE_SUBTITLE, s.sst, audio >= 0 ? audio : video,
                                       nullptr, 0);
    if (video < 0)
        video = -1;
    if (audio < 0)
        audio = -1;
    if (subtitle < 0)
        subtitle = -1;

    if (s.stats)
        av_dump_format(ic, 0, vs->path, 0);

    vs->show_mode = s.showmode;
    if (audio >= 0)
        component_open(vs, audio);
    int video_result = -1;
    if (video >= 0)
        video_result = component_open(vs, video);
    if (!playback_held_back(vs)) // a next input's starts when it takes over
        vs->refresh_thread_handle = SDL_CreateThread(refresh_timer_thread, vs);
    if (vs->show_mode == SHOW_MODE_AUTO)
        vs->show_mode = video_result == 0 ? SHOW_MODE_VIDEO : SHOW_MODE_SPECTRUM;
    if (subtitle >= 0)
        component_open(vs, subtitle);

    if (vs->video_stream_index < 0 && vs->audio_stream_index < 0) {
        if (quiet)
            return -1;
        engine_log(EngineLogLevel::Error, "%s: %s\n", vs->path,
                   video < 0 && audio < 0 ? "no video or audio stream"
                                          : "no decoder for its video or audio stream");
        engine_message_box(MSG_NO_CODECS);
        return -1;
    }
    if (engine.settings.infbuf < 0 && is_realtime_source(ic))
        engine.settings.infbuf = 1;

    // Carried in 64 bits: a 32-bit count would wrap for inputs over 35 min 47 s.
    const int64_t duration = ic->duration != AV_NOPTS_VALUE && ic->duration > 0 ? ic->duration : 0;
    if (window)
        window->SetTotalDuration(duration);
    return 0;
}

// Empties the queue and starts it again with the seek's flush marker.
void put_flush_marker(PacketQueue* q, const AVPacket& marker)
{
    queue_flush(q);
    AVPacket copy = marker;
    queue_lock(q);
    queue_put_unlocked(q, &copy);
    queue_unlock(q);
}

// Moves the input to the seek's target. A time seek goes to the key frame at or
// before the target (the decoders then drop what lies before the target), so it
// lands exactly, whichever way it goes; a byte seek keeps the window around its
// target that stops a relative seek from landing behind where it started.
int seek_input(AVFormatContext* ic, int64_t target, int64_t relative, int flags)
{
    if (!(flags & AVSEEK_FLAG_BYTE)) {
        if (avformat_seek_file(ic, -1, INT64_MIN, target, target, flags) >= 0)
            return 0;
        // Nothing at or before the target (it lies before the first key frame).
        return avformat_seek_file(ic, -1, INT64_MIN, target, INT64_MAX, flags);
    }
    const int64_t lowest = relative > 0 ? target - relative + 2 : INT64_MIN;
    const int64_t highest = relative < 0 ? target - relative - 2 : INT64_MAX;
    return avformat_seek_file(ic, -1, lowest, target, highest, flags);
}

void carry_out_seek(VideoState* vs)
{
    AVFormatContext* ic = vs->demuxer->format;
    const int64_t target = vs->seek_target;
    const int serial = vs->seek_serial;
    const bool by_time = !(vs->seek_flags & AVSEEK_FLAG_BYTE);
    if (seek_input(ic, target, vs->seek_relative, vs->seek_flags) < 0) {
        engine_log(EngineLogLevel::Warning, "%s: error while seeking\n", vs->path);
        finish_landing(vs, serial); // the picture on screen stays where it is
    } else {
        // A key-frame seek (scrubbing) shows the key frame itself, not the target.
        const bool exact = by_time && !vs->seek_key_frame;
        const AVPacket marker = landing_marker(exact ? target : AV_NOPTS_VALUE, serial);
        if (vs->audio_stream_index >= 0)
            put_flush_marker(&vs->audio_queue, marker);
        if (vs->subtitle_stream_index >= 0)
            put_flush_marker(&vs->subtitle_queue, marker);
        if (vs->video_stream_index >= 0)
            put_flush_marker(&vs->video_queue, marker);
        if (vs->video_stream_index < 0 && vs->audio_stream_index < 0)
            finish_landing(vs, serial);
    }
    vs->end_of_input = 0;
    vs->seek_requested = 0;
    engine_wake_event_loop(); // a seek that waited for this one can go now
}

void put_drain_packet(PacketQueue* q, int stream_index)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    packet->stream_index = stream_index;
    queue_put(q, packet); // on failure queue_put releases what it made
    av_packet_free(&packet);
}

// Offers the decoders their drain packets; once every queue ran empty, plays the
// input again (loop) or ends the playback (autoexit).
Pass handle_end(VideoState* vs)
{
    // Every decoder gets the empty packet, with or without delayed output: taking it
    // is how the consumer learns that the input is over (the audio output then
    // stops waiting for packets, and a file without video can end).
    if (vs->video_stream_index >= 0)
        put_drain_packet(&vs->video_queue, vs->video_stream_index);
    if (vs->audio_stream_index >= 0)
        put_drain_packet(&vs->audio_queue, vs->audio_stream_index);
    SDL_Delay(END_DELAY_MS);

    if (total_bytes(vs) == 0) {
        EngineSettings& s = engine.settings;
        const int loop = s.loop; // only this thread changes it
        if (loop != 1 && (loop == 0 || (s.loop = loop - 1) != 0)) {
            if (!vs->seek_requested) {
                vs->seek_target = s.ss != AV_NOPTS_VALUE ? s.ss : 0;
                vs->seek_relative = 0;
                vs->seek_flags &= ~AVSEEK_FLAG_BYTE;
                begin_seek_request(vs, double(vs->seek_target) / 1000000);
                vs->seek_requested = 1;
            }
        } else if (s.autoexit) {
            return Pass::fail;
        }
    }
    vs->end_of_input = 0;
    return Pass::next;
}

bool in_play_range(const VideoState* vs, const AVPacket& packet)
{
    const EngineSettings& s = engine.settings;
    if (s.t == AV_NOPTS_VALUE)
        return true;
    const AVStream* st = vs->demuxer->format->streams[packet.stream_index];
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const double offset = s.ss != AV_NOPTS_VALUE ? double(s.ss) : 0.0;
    return double(pts - start) * av_q2d(st->time_base) - offset / 1000000 <= double(s.t) / 1000000;
}

void route_packet(VideoState* vs, AVPacket* packet)
{
    const bool wanted = in_play_range(vs, *packet);
    if (wanted && packet->stream_index == vs->audio_stream_index)
        queue_put(&vs->audio_queue, packet);
    else if (wanted && packet->stream_index == vs->video_stream_index)
        queue_put(&vs->video_queue, packet);
    else if (wanted && packet->stream_index == vs->subtitle_stream_index)
        queue_put(&vs->subtitle_queue, packet);
    else
        av_packet_unref(packet);
}

bool network_pause_only(const VideoState* vs)
{
    const AVFormatContext* ic = vs->demuxer->format;
    return std::strcmp(ic->iformat->name, "rtsp") == 0 ||
           (ic->pb && std::strncmp(vs->path, "mmsh:", 5) == 0);
}

// One pass of the read loop.
Pass read_pass(VideoState* vs, SDL_mutex* wait_mutex, AVPacket* packet)
{
    AVFormatContext* ic = vs->demuxer->format;
    if (vs->quit_requested)
        return Pass::stop;
    if (vs->paused != vs->demux_paused) {
        vs->demux_paused = vs->paused;
        if (vs->demux_paused)
            vs->read_pause_result = av_read_pause(ic);
        else
            av_read_play(ic);
    }
    if (vs->paused && network_pause_only(vs)) {
        SDL_Delay(PAUSED_POLL_MS);
        return Pass::next;
    }
    if (vs->seek_requested)
        carry_out_seek(vs);
    if (vs->attached_pictures_wanted) {
        avformat_queue_attached_pictures(ic);
        vs->attached_pictures_wanted = 0;
    }
    if (queues_full(vs)) {
        wait_for_wakeup(vs, wait_mutex, READ_WAIT_MS);
        return Pass::next;
    }
    if (vs->end_of_input)
        return handle_end(vs);

    int ret = av_read_frame(ic, packet);
    if (ret < 0) {
        if (ret == AVERROR_EOF || (ic->pb && avio_feof(ic->pb)))
            vs->end_of_input = 1;
        if (ic->pb && ic->pb->error) {
            // The input is broken for good: what is queued still plays, then the
            // playback waits to be stopped.
            wait_for_close(vs, wait_mutex);
            return Pass::stop;
        }
        wait_for_wakeup(vs, wait_mutex, READ_WAIT_MS);
        return Pass::next;
    }
    route_packet(vs, packet);
    return Pass::next;
}

} // namespace

int interrupt_callback(void* playback)
{
    return static_cast<VideoState*>(playback)->quit_requested;
}

int is_realtime_source(const AVFormatContext* ic)
{
    const char* name = ic->iformat ? ic->iformat->name : "";
    if (!std::strcmp(name, "rtp") || !std::strcmp(name, "rtsp") || !std::strcmp(name, "sdp"))
        return 1;
    if (ic->pb && ic->url &&
        (!std::strncmp(ic->url, "rtp:", 4) || !std::strncmp(ic->url, "udp:", 4)))
        return 1;
    return 0;
}

bool queues_full(const VideoState* vs)
{
    if (engine.settings.infbuf >= 1)
        return false;
    // A seek that lands decodes its way from the key frame to the target as fast as
    // it can: only the byte limit holds reading back then.
    if (seek_landing(vs))
        return total_bytes(vs) > QUEUE_BYTE_LIMIT;
    return total_bytes(vs) > QUEUE_BYTE_LIMIT ||
           (queue_satisfied(vs->audio_queue, vs->audio_stream_index) &&
            queue_satisfied(vs->video_queue, vs->video_stream_index) &&
            queue_satisfied(vs->subtitle_queue, vs->subtitle_stream_index));
}

int demux_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    SDL_mutex* wait_mutex = SDL_CreateMutex();
    vs->video_stream_index = -1;
    vs->audio_stream_index = -1;
    vs->subtitle_stream_index = -1;
    vs->last_video_index = -1;
    vs->last_audio_index = -1;
    vs->last_subtitle_index = -1;

    bool failed = !wait_mutex || set_up(vs) < 0;
    if (!failed) {
        vs->input_ready = 1;
        AVPacket* packet = av_packet_alloc();
        Pass pass = packet ? Pass::next : Pass::fail;
        while (pass == Pass::next)
            pass = read_pass(vs, wait_mutex, packet);
        failed = pass == Pass::fail;
        av_packet_free(&packet);
    }

    if (failed && playback_held_back(vs)) {
        // A next input that cannot be opened is simply not taken over.
        next_input_open_failed(vs);
        if (wait_mutex)
            wait_for_close(vs, wait_mutex);
        else
            while (!vs->quit_requested)
                SDL_Delay(IDLE_POLL_MS);
    } else if (failed) {
        // The file cannot be played: the window empties its path when it gets the
        // stopped notice, and the event loop shuts the engine down, which closes
        // this playback. Until then the streams stay open: the event loop still
        // uses them.
        engine.input_refused = 1;
        engine.stop_asked = 1;
        EngineEvent event;
        event.kind = EngineEventKind::quit;
        engine_post(event); // wakes the loop, which then sees engine.stop_asked
        if (wait_mutex)
            wait_for_close(vs, wait_mutex);
        else
            while (!vs->quit_requested)
                SDL_Delay(IDLE_POLL_MS);
    }
    if (vs->audio_stream_index >= 0)
        component_close(vs, vs->audio_stream_index);
    if (vs->video_stream_index >= 0)
        component_close(vs, vs->video_stream_index);
    if (vs->subtitle_stream_index >= 0)
        component_close(vs, vs->subtitle_stream_index);
    demuxer_close(&vs->demuxer);
    if (wait_mutex)
        SDL_DestroyMutex(wait_mutex);
    return 0;
}
