/*
 * Opens and closes one stream of the input: decoder, queue, and the thread or audio device that
 * consumes it. Opening builds the decoder context locally and hands it to the VideoState only once
 * it is configured, so the earlier failures just free it. Closing reverses this in a fixed order:
 * abort the queue, stop the consumer, then free what the consumer was using. The stream's discard
 * level follows along, so the demuxer delivers packets only for streams that are open.
 */
#include "stream_component.h"

#include "engine_log.h"
#include "clocks.h"

#include "seek_landing.h"

#include "audio_output.h"
#include "audio_tempo.h"
#include "codec_options.h"
#include "decoder_threads.h"
#include "display.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "next_input.h"
#include "subtitle_decoder.h"
#include "video_decoder.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

static AVFormatContext* input_of(VideoState* vs)
{
    return vs->demuxer ? vs->demuxer->format : nullptr;
}

// The low 32 bits of the channel mask, 0 when the layout is not a plain mask.
static int64_t layout_mask(const AVChannelLayout& layout)
{
    if (layout.order != AV_CHANNEL_ORDER_NATIVE)
        return 0;
    return int64_t(layout.u.mask & 0xffffffffu);
}

static void apply_decoder_settings(AVCodecContext* ctx, const AVCodec* codec)
{
    const EngineSettings& s = engine.settings;
    ctx->workaround_bugs = s.bug;
    int lowres = s.lowres;
    // Clamped rather than refused: a setting of 3 with a decoder maximum of 2 logs a warning and
    // decodes at 2.
    if (lowres > codec->max_lowres) {
        engine_log(EngineLogLevel::Warning,
                   "The maximum value for lowres supported by the decoder is %d\n",
                   codec->max_lowres);
        lowres = codec->max_lowres;
    }
    ctx->lowres = lowres;
    ctx->idct_algo = s.idct;
    ctx->skip_frame = AVDiscard(s.skipframe);
    ctx->skip_idct = AVDiscard(s.skipidct);
    ctx->skip_loop_filter = AVDiscard(s.skiploop);
    ctx->error_concealment = s.ec;
    // Decoders handle picture edges themselves; there is no edge-emulation flag.
    if (s.fast)
        ctx->flags2 |= AV_CODEC_FLAG2_FAST;
}

// Returns 0 on success, AVERROR_OPTION_NOT_FOUND for an option the decoder did not take, and -1
// for other failures. Until the second switch stores it, ctx belongs to this function, so each
// early return after its allocation has to free it.
int component_open(VideoState* vs, int index)
{
    AVFormatContext* ic = input_of(vs);
    if (!ic || index < 0 || index >= int(ic->nb_streams))
        return -1;
    AVStream* st = ic->streams[index];
    AVCodecParameters* par = st->codecpar;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    const char* forced = nullptr;
    switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        // Recorded before anything can fail, so the index stays remembered even when the decoder
        // does not open; component_close leaves it alone too.
        vs->last_video_index = index;
        forced = engine.settings.video_codec_name;
        break;
    case AVMEDIA_TYPE_AUDIO:
        vs->last_audio_index = index;
        forced = engine.settings.audio_codec_name;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        vs->last_subtitle_index = index;
        forced = engine.settings.subtitle_codec_name;
        break;
    default:
        break;
    }
    // A decoder named in the settings replaces the one found by codec id, with no fallback: an
    // unknown name gives null and the open fails.
    if (forced)
        codec = avcodec_find_decoder_by_name(forced);
    if (!codec)
        return -1;

    AVDictionary* opts =
        filter_codec_options(engine.settings.codec_options, par->codec_id, ic, st, codec);

    // Codec parameters of the stream go into a decoder context of our own.
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // The context may be null here, which avcodec_free_context accepts, so one branch serves both
    // failures.
    if (!ctx || avcodec_parameters_to_context(ctx, par) < 0) {
        avcodec_free_context(&ctx);
        av_dict_free(&opts);
        return -1;
    }
    ctx->pkt_timebase = st->time_base;
    apply_decoder_settings(ctx, codec);

    // A thread count given among the codec options wins; the defaults below apply only when there
    // is none.
    if (!av_dict_get(opts, "threads", nullptr, 0)) {
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            av_dict_set_int(&opts, "threads", video_decoder_threads(par->width, par->height), 0);
        else
            av_dict_set(&opts, "threads", "auto", 0);
    }
    if (avcodec_open2(ctx, codec, &opts) < 0) {
        avcodec_free_context(&ctx);
        av_dict_free(&opts);
        return -1;
    }
    // avcodec_open2 removes the entries it consumed, so whatever remains is an option nobody
    // recognised, and the open is undone.
    if (const AVDictionaryEntry* left = av_dict_get(opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        engine_log(EngineLogLevel::Error, "Option %s not found.\n", left->key);
        avcodec_free_context(&ctx);
        av_dict_free(&opts);
        return AVERROR_OPTION_NOT_FOUND;
    }
    av_dict_free(&opts);

    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        // A trip's next clip plays on the device the current one opened.
        int size = next_input_device_format(vs, &vs->audio_target);
        // A size of 0 means there is no device to take over, so one is opened here; a negative
        // size from either source fails the open.
        const bool shared = size != 0;
        if (!shared)
            size = open_audio_device(vs, layout_mask(ctx->ch_layout), ctx->ch_layout.nb_channels,
                                     ctx->sample_rate, &vs->audio_target);
        if (size < 0) {
            avcodec_free_context(&ctx);
            return -1;
        }
        vs->audio_device_bytes = size;
        vs->audio_source = vs->audio_target;
        if (!shared)
            next_input_sound_opened(vs);
    }

    // Undoes the AVDISCARD_ALL that component_close leaves on the stream; without this a reopened
    // stream would deliver no packets.
    st->discard = AVDISCARD_DEFAULT;
    switch (par->codec_type) {
    case AVMEDIA_TYPE_AUDIO: {
        // The device's thread runs the callback under the audio lock; taking it here
        // hands the callback everything set up below.
        SDL_LockAudio();
        vs->audio_codec = ctx;
        vs->audio_stream = st;
        vs->audio_stream_index = index;
        vs->audio_out_size = 0;
        vs->audio_out_index = 0;
        // Until the first callback sets it, the clock runs from the start, not
        // from 1970: with a drift of 0 it would read the wall clock.
        vs->audio_clock_pts = 0.0;
        vs->audio_clock_drift = -now_seconds();
        // The twentieth root of 0.01, about 0.794: a value multiplied by it twenty times shrinks
        // to 1%.
        vs->sync_diff_coef = std::exp(std::log(0.01) / 20);
        vs->sync_diff_count = 0;
        int second = av_samples_get_buffer_size(nullptr, vs->audio_target.channels,
                                                vs->audio_target.sample_rate,
                                                vs->audio_target.sample_format, 1);
        // Twice the playing time of the device buffer, in seconds: 8192 bytes at 192000 bytes per
        // second (48 kHz, stereo, 16 bit) give about 0.085. It is 0 when the byte rate cannot be
        // computed.
        vs->sync_diff_threshold = second > 0 ? 2.0 * vs->audio_device_bytes / second : 0;
        std::memset(&vs->audio_packet, 0, sizeof vs->audio_packet);
        std::memset(&vs->audio_packet_rest, 0, sizeof vs->audio_packet_rest);
        queue_start(&vs->audio_queue);
        SDL_PauseAudio(0);
        SDL_UnlockAudio();
        break;
    }
    case AVMEDIA_TYPE_VIDEO:
        vs->video_codec = ctx;
        vs->video_stream = st;
        vs->video_stream_index = index;
        // The queue is started before the thread that reads it exists, so the decoder never meets
        // it in its unstarted state.
        queue_start(&vs->video_queue);
        vs->video_thread_handle = SDL_CreateThread(
            engine_seams.video_consumer ? engine_seams.video_consumer : video_decoder_thread, vs);
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        vs->subtitle_codec = ctx;
        vs->subtitle_stream = st;
        vs->subtitle_stream_index = index;
        queue_start(&vs->subtitle_queue);
        subpicture_queue_start(&vs->subpictures);
        vs->subtitle_thread_handle = SDL_CreateThread(subtitle_decoder_thread, vs);
        break;
    default:
        avcodec_free_context(&ctx);
        break;
    }
    return 0;
}

// Does nothing for an index outside the input's streams, so a stream index of -1 may be passed.
// The stream itself stays with the demuxer's context; only the decoding side is released.
void component_close(VideoState* vs, int index)
{
    AVFormatContext* ic = input_of(vs);
    if (!ic || index < 0 || index >= int(ic->nb_streams))
        return;
    AVStream* st = ic->streams[index];
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        queue_abort(&vs->video_queue);
        // The abort comes first, so the decoder finds it once woken. Signalling under
        // picture_mutex keeps the wake-up from falling between the decoder's check and its wait,
        // which could leave SDL_WaitThread below blocked.
        SDL_mutexP(vs->picture_mutex);
        SDL_CondSignal(vs->picture_cond);
        SDL_mutexV(vs->picture_mutex);
        if (vs->video_thread_handle) {
            SDL_WaitThread(vs->video_thread_handle, nullptr);
            vs->video_thread_handle = nullptr;
        }
        // The codec context is freed only after the thread has been joined, since the decoder uses
        // it until it ends.
        queue_flush(&vs->video_queue);
        avcodec_free_context(&vs->video_codec);
        vs->video_stream = nullptr;
        vs->video_stream_index = -1;
        abandon_landing(vs); // no decoder is left to land a seek under way
        break;
    case AVMEDIA_TYPE_AUDIO:
        queue_abort(&vs->audio_queue);
        // The device is closed before the packet, resampler, frames and codec are released,
        // because the callback works with them on SDL's audio thread.
        close_audio_device(vs);
        queue_flush(&vs->audio_queue);
        av_packet_unref(&vs->audio_packet);
        swr_free(&vs->resampler);
        vs->audio_out = nullptr;
        av_frame_free(&vs->audio_frame);
        audio_tempo_free(&vs->audio_tempo);
        vs->audio_decoder_has_output = 0;
        release_audio_visualisation(vs);
        avcodec_free_context(&vs->audio_codec);
        vs->audio_stream = nullptr;
        vs->audio_stream_index = -1;
        abandon_landing(vs);
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        queue_abort(&vs->subtitle_queue);
        // Wakes a decoder waiting for room; the next refresh drops what it queued.
        subpicture_queue_abort(&vs->subpictures);
        // A null handle is skipped, and clearing it after the join keeps a second close from
        // waiting on the same thread again.
        if (vs->subtitle_thread_handle) {
            SDL_WaitThread(vs->subtitle_thread_handle, nullptr);
            vs->subtitle_thread_handle = nullptr;
        }
        queue_flush(&vs->subtitle_queue);
        avcodec_free_context(&vs->subtitle_codec);
        vs->subtitle_stream = nullptr;
        vs->subtitle_stream_index = -1;
        break;
    default:
        break;
    }
    // Has the demuxer drop this stream's packets from here on, as no queue is left to take them.
    st->discard = AVDISCARD_ALL;
}
