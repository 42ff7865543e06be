/*
 * Feeds the sound device. The callback copies bytes out of audio_out and asks decode_audio_chunk
 * for another piece when audio_out_index reaches audio_out_size. That function moves packets from
 * audio_queue through the decoder, and through the tempo filter when the speed calls for it, while
 * deliver_frame converts a frame to the format in audio_target, so audio_target must describe the
 * open device by then. correct_audio_samples picks the length of a converted frame so that the
 * sound follows another master clock. audio_decode_clock holds the stream time up to which sound
 * has been decoded; the callback subtracts what is still unplayed to get audio_clock_pts.
 */
#include "audio_output.h"
#include "engine_log.h"
#include "volume.h"

#include "audio_tempo.h"
#include "clocks.h"
#include "engine_seams.h"
#include "playback_speed.h"
#include "next_input.h"
#include "seek_landing.h"
#include "speed_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

namespace
{

// Differences gathered before the average is used: the first 20 usable ones leave the sample count
// alone, and the 21st is the first that can change it.
constexpr int SYNC_DIFF_WARMUP = 20;

// The low 32 bits of the library's default layout for `channels`, 0 when none.
int64_t default_layout(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    // The union holds a mask just for the native order; in another order the same bytes mean
    // something else, so they are not read.
    const int64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? int64_t(layout.u.mask) : 0;
    av_channel_layout_uninit(&layout);
    return mask & 0xffffffff;
}

// Each set bit is one speaker, so the stereo mask 0x3 gives 2.
int layout_channels(int64_t mask)
{
    return __builtin_popcountll(uint64_t(mask));
}

// The library's layout record for a held mask (converted at the boundary).
AVChannelLayout layout_of(int64_t mask, int channels)
{
    AVChannelLayout layout;
    // A mask the library accepts decides the channel count by itself; `channels` counts just for
    // the fallback. The caller uninitialises the result.
    if (!mask || av_channel_layout_from_mask(&layout, uint64_t(mask)) < 0)
        av_channel_layout_default(&layout, channels);
    return layout;
}

// Takes the decoder's mask when its bits agree with the channel count, else the default for that
// count, which may be 0. deliver_frame compares the result with audio_source, so an unchanged
// decoder has to give the same value each time.
int64_t decoder_layout(const AVCodecContext* ctx)
{
    const AVChannelLayout& l = ctx->ch_layout;
    if (l.order == AV_CHANNEL_ORDER_NATIVE && l.nb_channels == layout_channels(int64_t(l.u.mask)))
        return int64_t(l.u.mask) & 0xffffffff;
    return default_layout(l.nb_channels);
}

// A video master counts just when there is a video stream to follow; without one the sound keeps
// its own pace unless the free clock leads.
bool master_is_not_audio(const VideoState* vs)
{
    return (vs->master_clock_kind == SYNC_VIDEO && vs->video_stream_index >= 0) ||
           vs->master_clock_kind == SYNC_EXTERNAL || free_clock_leads(vs);
}

// Makes a resampler from the decoded format to the device's. false on failure.
bool make_resampler(VideoState* vs, int64_t layout, const AVCodecContext* ctx)
{
    swr_free(&vs->resampler);
    AVChannelLayout in = layout_of(layout, ctx->ch_layout.nb_channels);
    AVChannelLayout out = layout_of(vs->audio_target.channel_layout, vs->audio_target.channels);
    int ret = swr_alloc_set_opts2(&vs->resampler, &out, vs->audio_target.sample_format,
                                  vs->audio_target.sample_rate, &in, ctx->sample_fmt,
                                  ctx->sample_rate, 0, nullptr);
    // The resampler has copied both layouts into its options, so they can go before the result is
    // checked.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (ret < 0 || !vs->resampler || swr_init(vs->resampler) < 0) {
        engine_log(EngineLogLevel::Error,
                   "Cannot create sample rate converter for conversion of %d Hz %s %d channels "
                   "to %d Hz %s %d channels!\n",
                   ctx->sample_rate, av_get_sample_fmt_name(ctx->sample_fmt),
                   ctx->ch_layout.nb_channels, vs->audio_target.sample_rate,
                   av_get_sample_fmt_name(vs->audio_target.sample_format),
                   vs->audio_target.channels);
        // On failure no half-made resampler stays behind, and audio_source keeps its old value, so
        // the next frame that differs from it tries again.
        swr_free(&vs->resampler);
        return false;
    }
    // Written after success alone: deliver_frame rebuilds the resampler when a frame's format
    // differs from this record.
    vs->audio_source =
        AudioFormat{ctx->sample_rate, ctx->ch_layout.nb_channels, layout, ctx->sample_fmt};
    return true;
}

// Turns one decoded frame into device data at vs->audio_out. Size, or -1 when the
// frame cannot be converted (it is skipped).
int deliver_frame(VideoState* vs, AVFrame* frame)
{
    const AVCodecContext* ctx = vs->audio_codec;
    const int channels = ctx->ch_layout.nb_channels;
    // Alignment 1 means no padding, so this is the exact number of sample bytes.
    const int data_size =
        av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, ctx->sample_fmt, 1);
    const int64_t layout = decoder_layout(ctx);
    const int wanted = correct_audio_samples(vs, frame->nb_samples);

    // The comparison is with the format the present setup was made for, not with the device's. A
    // length correction needs a resampler even where the formats agree, so one is made the first
    // time a frame should be stretched or shortened.
    if (ctx->sample_fmt != vs->audio_source.sample_format ||
        layout != vs->audio_source.channel_layout ||
        ctx->sample_rate != vs->audio_source.sample_rate ||
        (wanted != frame->nb_samples && !vs->resampler)) {
        if (!make_resampler(vs, layout, ctx))
            return -1;
    }
    int result;
    if (vs->resampler) {
        const int sample_bytes = av_get_bytes_per_sample(vs->audio_target.sample_format);
        // Counted in samples per channel, as swr_convert expects: for 16-bit stereo it is the
        // buffer's size divided by 4.
        const int capacity =
            int(sizeof vs->resample_buffer) / vs->audio_target.channels / sample_bytes;
        // Both arguments are in output samples: how many to add or remove, and over what distance.
        // With 1024 samples at 44100 Hz, 1126 wanted and a 48000 Hz device, 102 * 48000 / 44100
        // adds 111 samples over the next 1225.
        if (wanted != frame->nb_samples) {
            const int rate_out = vs->audio_target.sample_rate;
            if (swr_set_compensation(vs->resampler,
                                     (wanted - frame->nb_samples) * rate_out / ctx->sample_rate,
                                     wanted * rate_out / ctx->sample_rate) < 0) {
                engine_log(EngineLogLevel::Error, "swr_set_compensation() failed\n");
                return -1;
            }
        }
        uint8_t* out = vs->resample_buffer;
        const int frames =
            swr_convert(vs->resampler, &out, capacity,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (frames < 0) {
            engine_log(EngineLogLevel::Error, "swr_convert() failed\n");
            return -1;
        }
        // A completely filled buffer may mean that converted samples stayed inside the resampler.
        // Initialising it again discards them, so that they do not pile up as delay.
        if (frames == capacity) {
            engine_log(EngineLogLevel::Warning, "warning: audio buffer is probably too small\n");
            swr_init(vs->resampler);
        }
        vs->audio_out = vs->resample_buffer;
        result = frames * vs->audio_target.channels * sample_bytes;
    } else {
        // Nothing is copied here: audio_out points into the frame's own data, so the frame must
        // keep its reference until the callback has used the piece up.
        vs->audio_out = frame->data[0];
        result = data_size;
    }
    return result;
}

// Drops the first `count` samples of a decoded frame (it then starts later).
void trim_front(AVFrame* frame, int count)
{
    const AVSampleFormat format = AVSampleFormat(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? channels : 1;
    // Planar sound has one pointer per channel, interleaved sound a single one for them together.
    // Cutting 100 samples of 16-bit stereo moves the interleaved pointer by 400 bytes, or each of
    // two planes by 200.
    const int step = count * bytes * (planar ? 1 : channels);
    for (int i = 0; i < planes; i++) {
        // Just the pointers move; the buffer stays as it is. data is assigned from extended_data,
        // not advanced itself, because for few planes the two are usually the same array and a
        // second addition would skip twice as far.
        frame->extended_data[i] += step;
        if (i < AV_NUM_DATA_POINTERS)
            frame->data[i] = frame->extended_data[i];
    }
    frame->nb_samples -= count;
}

// The start time of a decoded frame after a seek's marker: a frame that ends
// before the target is dropped whole (false), one that straddles it is cut to
// start at the target. The first sound kept ends the skipping.
bool keep_after_target(VideoState* vs, AVFrame* frame, double* start)
{
    // One microsecond of slack, so that a frame ending at the target apart from rounding is
    // dropped and not kept for a sliver of sound.
    constexpr double tolerance = 1e-6;
    if (vs->audio_skip_until == NO_PTS)
        return true;
    const double rate = frame->sample_rate > 0 ? frame->sample_rate : vs->audio_codec->sample_rate;
    const double end = *start + frame->nb_samples / rate;
    if (end <= vs->audio_skip_until + tolerance) {
        // The clock moves past the dropped frame, so that a following frame without a time stamp
        // still gets the right start.
        vs->audio_decode_clock = end;
        return false;
    }
    // Rounded to the nearest sample. With the target at 10.0 s, a frame of 1024 samples at 48000
    // Hz starting at 9.99 s loses 480, keeps 544 and then starts at 10.0 s. A frame that starts
    // after the target gives a negative cut and stays whole.
    const int cut = int((vs->audio_skip_until - *start) * rate + 0.5);
    if (cut > 0 && cut < frame->nb_samples) {
        trim_front(frame, cut);
        *start += cut / rate;
    }
    vs->audio_skip_until = NO_PTS;
    return true;
}

// While a seek lands on a picture the sound waits for it, silent, so that both
// start again at the target together: the chunk that was playing and what the
// decoder still holds from before the seek are dropped, and the clock stands at
// the target. Audio callback thread.
void hold_for_landing(VideoState* vs, Uint8* stream, int len)
{
    std::memset(stream, 0, size_t(len));
    // Marks the current piece as used up, so the first callback after the landing fetches a new
    // one.
    vs->audio_out_index = vs->audio_out_size;
    // Sends decode_audio_chunk to the queue next, where the seek's flush packet clears the
    // decoder.
    vs->audio_decoder_has_output = 0;
    // Read once, so that the value tested is the value stored.
    const double target = vs->landing_target;
    if (target != NO_PTS)
        vs->audio_decode_clock = target;
}

} // namespace

// Format, layout and rate are taken from vs->audio_codec, not from the frame, so a frame passed in
// here must still be in the decoder's format.
int audio_frame_to_device(VideoState* vs, AVFrame* frame)
{
    return deliver_frame(vs, frame);
}

int open_audio_device(VideoState* vs, int64_t wanted_layout, int wanted_channels, int wanted_rate,
                      AudioFormat* granted)
{
    // Indexed by the refused channel count, with 7 standing for more as well; 0 ends the search.
    // From 8 channels the tries go 6, 4, 2, 1; 3 and 5 go to 6 first and then down the same way.
    static const int next_channels[] = {0, 0, 1, 6, 2, 6, 4, 6};
    // Text without a number gives 0 channels, which ends in the -1 for an invalid count below.
    if (const char* env = std::getenv("SDL_AUDIO_CHANNELS")) {
        wanted_channels = std::atoi(env);
        wanted_layout = default_layout(wanted_channels);
    }
    if (!wanted_layout || layout_channels(wanted_layout) != wanted_channels) {
        wanted_layout = default_layout(wanted_channels);
        // The two stereo downmix bits would otherwise be counted as additional speakers when the
        // channel count is taken from the mask.
        wanted_layout &= ~int64_t(AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT);
    }
    SDL_AudioSpec wanted{};
    SDL_AudioSpec spec{};
    wanted.freq = wanted_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(layout_channels(wanted_layout));
    wanted.silence = 0;
    // Sample frames per callback: at 48000 Hz one buffer lasts about 21 ms.
    wanted.samples = 1024;
    wanted.callback =
        engine_seams.audio_consumer ? engine_seams.audio_consumer : audio_output_callback;
    wanted.userdata = vs;
    if (wanted_rate <= 0 || wanted.channels == 0) {
        engine_log(EngineLogLevel::Error, "Invalid sample rate or channel count!\n");
        return -1;
    }
    // Passing `spec` allows SDL to open the device with other values than the wanted ones, which
    // is why format and channel count are checked afterwards. A different rate is simply accepted
    // and reported in *granted.
    while (SDL_OpenAudio(&wanted, &spec) < 0) {
        engine_log(EngineLogLevel::Warning, "SDL_OpenAudio (%d channels): %s\n", wanted.channels,
                   SDL_GetError());
        wanted.channels = Uint8(next_channels[wanted.channels < 7 ? wanted.channels : 7]);
        if (!wanted.channels) {
            engine_log(EngineLogLevel::Error,
                       "No more channel combinations to try, audio open failed\n");
            return -1;
        }
        wanted_layout = default_layout(wanted.channels);
    }
    if (spec.format != AUDIO_S16SYS) {
        engine_log(EngineLogLevel::Error, "SDL advised audio format %d is not supported!\n",
                   spec.format);
        SDL_CloseAudio();
        return -1;
    }
    if (spec.channels != wanted.channels) {
        wanted_layout = default_layout(spec.channels);
        if (!wanted_layout) {
            engine_log(EngineLogLevel::Error, "SDL advised channel count %d is not supported!\n",
                       spec.channels);
            SDL_CloseAudio();
            return -1;
        }
    }
    // SDL opens the device paused, so the callback does not run until the device is unpaused, and
    // the caller can store these values first.
    granted->sample_rate = spec.freq;
    granted->channels = spec.channels;
    granted->channel_layout = wanted_layout;
    granted->sample_format = AV_SAMPLE_FMT_S16;
    // Bytes in one device buffer: 1024 frames of 16-bit stereo make 4096.
    return int(spec.size);
}

void close_audio_device(VideoState* vs)
{
    // A device handed on to a trip's next clip is that clip's to close.
    if (!next_input_sound_serves(vs))
        return;
    SDL_CloseAudio();
    next_input_sound_closed(vs);
}

// A positive difference means the sound is ahead; more samples then make the frame last longer
// while the master catches up. A negative one shortens the frame.
int correct_audio_samples(VideoState* vs, int sample_count)
{
    if (!master_is_not_audio(vs))
        return sample_count;
    const double diff = audio_clock_now(vs) - master_clock_now(vs);
    if (!(diff < 10)) {
        vs->sync_diff_sum = 0;
        vs->sync_diff_count = 0;
        return sample_count;
    }
    // Older differences fade by sync_diff_coef each time. The weights add up to 1 / (1 - coef), so
    // multiplying by (1 - coef) below gives an average: at a coefficient of 0.9, a steady 0.05 s
    // builds a sum near 0.5 and an average of 0.05.
    vs->sync_diff_sum = diff + vs->sync_diff_coef * vs->sync_diff_sum;
    if (vs->sync_diff_count < SYNC_DIFF_WARMUP) {
        vs->sync_diff_count++;
        return sample_count;
    }
    const double average = vs->sync_diff_sum * (1 - vs->sync_diff_coef);
    // Small average differences are left alone, so ordinary jitter in the clocks does not keep
    // changing the length of the sound.
    if (std::fabs(average) < vs->sync_diff_threshold)
        return sample_count;
    // The average decides whether to correct, the latest difference by how much. Being 0.01 s
    // ahead at 48000 Hz asks for 480 more samples; for a frame of 1024 that is 1504, held to the
    // upper limit of 1126 (the lower one is 921).
    int wanted = sample_count + int(diff * vs->audio_source.sample_rate);
    const int lowest = sample_count * 90 / 100;
    const int highest = sample_count * 110 / 100;
    return std::clamp(wanted, lowest, highest);
}

void record_samples(VideoState* vs, const int16_t* samples, int byte_count)
{
    // Counts single 16-bit values across the channels, not sample frames.
    int n = byte_count / 2;
    std::lock_guard<std::mutex> lock(vs->sample_ring_mutex);
    while (n > 0) {
        // Copies up to the ring's end and goes on from its start: with 2 places left, 5 samples go
        // in as 2 and then 3. Input longer than the ring overwrites its own beginning.
        const int k = std::min(n, SAMPLE_RING_SIZE - vs->sample_ring_index);
        std::memcpy(vs->sample_ring + vs->sample_ring_index, samples, size_t(k) * 2);
        samples += k;
        vs->sample_ring_index += k;
        if (vs->sample_ring_index >= SAMPLE_RING_SIZE)
            vs->sample_ring_index = 0;
        n -= k;
    }
}

// Each pass tries three sources in turn: what the tempo filter has ready, what the decoder still
// holds, then a new packet. A `continue` starts over with the first, so output already made leaves
// before more input goes in.
int decode_audio_chunk(VideoState* vs, double* chunk_pts)
{
    AVCodecContext* ctx = vs->audio_codec;
    for (;;) {
        // Read on each pass, so a change of speed takes effect with the next piece.
        const double tempo = sound_tempo();
        if (vs->audio_tempo && vs->audio_tempo->graph && tempo == 1)
            audio_tempo_reset(vs->audio_tempo); // out of the band: what it held goes
        if (tempo != 1 && vs->audio_tempo && vs->audio_tempo->graph) {
            if (vs->paused)
                return -1;
            // Below 0 the filter gave nothing playable, and the decoder is asked for another
            // frame.
            const int size = deliver_tempo_frame(vs, chunk_pts);
            if (size >= 0)
                return size;
        }
        if (vs->audio_decoder_has_output) {
            if (!vs->audio_frame && !(vs->audio_frame = av_frame_alloc()))
                return AVERROR(ENOMEM);
            // Frees the data audio_out may still point at. That works because the callback asks
            // for a new piece after it has used up the last.
            av_frame_unref(vs->audio_frame);
            if (vs->paused)
                return -1;
            const int ret = avcodec_receive_frame(ctx, vs->audio_frame);
            if (ret >= 0) {
                AVFrame* frame = vs->audio_frame;
                // Without a time stamp of its own a frame starts where the clock stands. With one,
                // 96000 in a time base of 1/48000 gives 2.0 s.
                double start = vs->audio_decode_clock;
                if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                    start =
                        double(frame->best_effort_timestamp) * av_q2d(vs->audio_stream->time_base);
                if (!keep_after_target(vs, frame, &start))
                    continue; // before the seek's target
                vs->audio_decode_clock = start;
                if (tempo != 1) {
                    // Through the tempo filter; what comes out is taken above. A
                    // frame the filter refuses plays as it is.
                    if (!vs->audio_tempo)
                        vs->audio_tempo = new AudioTempo;
                    if (audio_tempo_push(vs->audio_tempo, frame, start, tempo) >= 0)
                        continue;
                }
                const int size = deliver_frame(vs, frame);
                if (size < 0)
                    continue; // this frame is skipped
                // Cleared with the first piece delivered here, so one marker does not finish its
                // landing twice.
                if (vs->audio_landing_serial) {
                    // Without a picture to wait for, the sound lands the seek.
                    if (!vs->video_stream)
                        finish_landing(vs, vs->audio_landing_serial);
                    vs->audio_landing_serial = 0;
                }
                *chunk_pts = vs->audio_decode_clock;
                // The clock advances by the decoded length, not by the returned size, which the
                // resampler may have stretched. 1024 samples of 16-bit stereo at 48000 Hz are 4096
                // bytes, or 4096 / 192000 = 0.0213 s.
                const int decoded = av_samples_get_buffer_size(
                    nullptr, ctx->ch_layout.nb_channels, frame->nb_samples, ctx->sample_fmt, 1);
                vs->audio_decode_clock +=
                    double(decoded) / (ctx->ch_layout.nb_channels * ctx->sample_rate *
                                       av_get_bytes_per_sample(ctx->sample_fmt));
                return size;
            }
            // The decoder has no more to give for now, so the following passes go to the queue
            // until a packet is sent.
            vs->audio_decoder_has_output = 0;
            if (ret == AVERROR_EOF) {
                avcodec_flush_buffers(ctx); // drained: ready for packets again
                vs->audio_drained = 1;
            }
        }

        // Next packet.
        av_packet_unref(&vs->audio_packet);
        // The rest is a plain copy that shares the packet's data without a reference, so it must
        // not outlive the unref above.
        std::memset(&vs->audio_packet_rest, 0, sizeof vs->audio_packet_rest);
        // Tested before the queue is touched, so a pause does not use up a packet.
        if (vs->paused || queue_is_aborted(&vs->audio_queue))
            return -1;
        // Waiting for a packet holds up the device, and with it the audio clock. At
        // the end of the input, once the decoder has given out its last sound, there
        // is nothing to wait for: silence, so that the clock stands at the end.
        int got = queue_get(&vs->audio_queue, &vs->audio_packet, 0);
        if (got == 0 && vs->audio_drained)
            return -1;
        // The first try does not wait, which leaves a chance to wake the reader before this thread
        // blocks.
        if (got == 0) {
            SDL_CondSignal(vs->demux_wakeup); // running dry: the reader reads on at once
            got = queue_get(&vs->audio_queue, &vs->audio_packet, 1);
        }
        if (got < 0)
            return -1;
        // A flush packet marks a seek: it brings the target to skip to and the landing's serial.
        // Decoder and tempo filter are both emptied, or sound from the old position would still
        // come out.
        if (is_flush_packet(&vs->audio_packet)) {
            read_landing_marker(&vs->audio_packet, &vs->audio_skip_until,
                                &vs->audio_landing_serial);
            // Zeroed, so the unref at the next packet finds nothing to release.
            std::memset(&vs->audio_packet, 0, sizeof vs->audio_packet);
            avcodec_flush_buffers(ctx);
            if (vs->audio_tempo)
                audio_tempo_reset(vs->audio_tempo);
            vs->audio_decoder_has_output = 0;
            vs->audio_drained = 0;
            continue;
        }
        // An empty packet is sent as null below and makes the decoder give out its last frames. A
        // packet with data means that more sound follows, so the end no longer holds.
        if (vs->audio_packet.size)
            vs->audio_drained = 0;
        vs->audio_packet_rest = vs->audio_packet;
        if (vs->audio_packet.pts != AV_NOPTS_VALUE)
            vs->audio_decode_clock =
                double(vs->audio_packet.pts) * av_q2d(vs->audio_stream->time_base);
        const int ret =
            avcodec_send_packet(ctx, vs->audio_packet.size ? &vs->audio_packet : nullptr);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            continue; // decoding errors skip the packet silently
        vs->audio_decoder_has_output = 1;
    }
}

void audio_output_callback(void* user, Uint8* stream, int len)
{
    if (engine.stopped)
        return;
    // The playback that opened the device, or the trip's clip it went on to.
    VideoState* vs = next_input_sound_playback(static_cast<VideoState*>(user));
    // Bytes of one sample on all channels, 4 for 16-bit stereo.
    const int frame_bytes = av_samples_get_buffer_size(nullptr, vs->audio_target.channels, 1,
                                                       vs->audio_target.sample_format, 1);
    engine.audio_callback_time = av_gettime();
    // Taken before decoding, which may wait for packets, so the drift below refers to the moment
    // the callback began.
    const double callback_now = now_seconds();
    const double speed = playback_speed();
    // In this branch and the next, setting len to 0 skips the copy loop but still lets the clock
    // be worked out at the end.
    if (vs->video_stream_index >= 0 && seek_landing(vs)) {
        hold_for_landing(vs, stream, len);
        len = 0;
    } else if (!speed_keeps_sound(speed)) {
        // Stream seconds in two device buffers: 2 * 4096 bytes at 4 bytes a frame and 48000 Hz are
        // about 0.043 s.
        const double held = double(2 * vs->audio_device_bytes) /
                            (double(frame_bytes) * vs->audio_target.sample_rate);
        play_muted(vs, stream, len, held);
        len = 0;
    }
    while (len > 0) {
        if (vs->audio_out_index >= vs->audio_out_size) {
            double pts = 0;
            int n = decode_audio_chunk(vs, &pts);
            // The clip's sound is over: the trip's next clip follows from its
            // first sample, in this same buffer.
            if (n < 0 && next_input_hand_over_sound(&vs))
                n = decode_audio_chunk(vs, &pts);
            // Silence is cut to whole frames so that the channels do not change places: 1024 bytes
            // with 12-byte frames would give 1020. The piece then plays like decoded sound, and
            // decoding is tried again after it.
            if (n < 0) {
                vs->audio_out = vs->silence_buffer;
                vs->audio_out_size =
                    unsigned(sizeof vs->silence_buffer / frame_bytes * frame_bytes);
            } else {
                if (vs->show_mode != SHOW_MODE_VIDEO)
                    record_samples(vs, reinterpret_cast<const int16_t*>(vs->audio_out), n);
                vs->audio_out_size = unsigned(n);
            }
            vs->audio_out_index = 0;
        }
        // What does not fit into this request stays in audio_out; the index carries it over to the
        // next callback.
        const int chunk = std::min(int(vs->audio_out_size - vs->audio_out_index), len);
        audio_copy_at_volume(stream, vs->audio_out + vs->audio_out_index, chunk);
        stream += chunk;
        vs->audio_out_index += unsigned(chunk);
        len -= chunk;
    }
    // With 4-byte frames at 48000 Hz this is 192000. If the device holds 2 * 4096 bytes and 1808
    // are unplayed, 10000 bytes or 0.052 s are still to come; at speed 2 the clock then stands
    // 0.104 s behind audio_decode_clock.
    const double bytes_per_second = double(frame_bytes) * vs->audio_target.sample_rate;
    {
        std::lock_guard<std::mutex> lock(vs->sample_ring_mutex);
        vs->audio_unplayed_bytes = int(vs->audio_out_size - vs->audio_out_index);
    }
    // What the device still holds plays `speed` times faster than the stream's time.
    vs->audio_clock_pts =
        vs->audio_decode_clock -
        double(2 * vs->audio_device_bytes + vs->audio_unplayed_bytes) / bytes_per_second * speed;
    // Kept as the distance to the system clock, so the position at a later moment can be worked
    // out from the time passed since.
    vs->audio_clock_drift = vs->audio_clock_pts - callback_now;
}
