#include "video_decoder.h"

#include "engine_log.h"
#include "clocks.h"
#include "display.h"
#include "engine_seams.h"
#include "engine_settings.h"
#include "next_input.h"
#include "picture_convert.h"
#include "playback_speed.h"
#include "refresh.h"
#include "seek_landing.h"
#include "speed_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace
{

constexpr int WAITING_PICTURES_MAX = 2;
constexpr int PAUSED_POLL_MS = 10;

// A time stamp below the target by less than this still lands (targets are whole
// microseconds, picture times are rounded from the stream's time base).
constexpr double LANDING_TOLERANCE = 1e-6;

// Resets every slot and the timing state after a flush, once the refresh side has
// thrown away the pictures from before it, and starts landing the marker's seek.
void handle_flush(VideoState* vs, const AVPacket* marker)
{
    avcodec_flush_buffers(vs->video_codec);
    vs->video_decoder_has_output = 0;
    vs->video_drained = 0;
    read_landing_marker(marker, &vs->video_skip_until, &vs->video_landing_serial);
    if (vs->video_landing_serial)
        vs->video_marker_serial = vs->video_landing_serial;
    // The running clock stands in for a time stamp of 0, which is where a picture
    // at the very start has it: after a seek back there it must read 0, not the
    // time the decoder had reached before.
    vs->video_decode_clock = 0;
    if (vs->video_held_frame)
        av_frame_unref(vs->video_held_frame);
    SDL_mutexP(vs->picture_mutex);
    for (QueuedPicture& slot : vs->picture_queue)
        slot.discard = 1;
    const bool waiting = vs->picture_count > 0;
    SDL_mutexV(vs->picture_mutex);
    // The refresh throws the old pictures away: ask for it now rather than at the
    // timer's next step (paused, the timer asks only while the seek lands).
    if (waiting)
        request_refresh(vs);
    SDL_mutexP(vs->picture_mutex);
    while (vs->picture_count && !queue_is_aborted(&vs->video_queue))
        SDL_CondWait(vs->picture_cond, vs->picture_mutex);
    vs->last_shown_pts = NO_PTS;
    vs->video_clock_pos = -1;
    vs->last_frame_duration = 0;
    vs->display_timer = now_seconds();
    vs->last_dropped_pts = NO_PTS;
    SDL_mutexV(vs->picture_mutex);
}

int64_t chosen_timestamp(const AVFrame* frame)
{
    int64_t pts;
    if (engine.settings.drp < 0)
        pts = frame->best_effort_timestamp;
    else if (engine.settings.drp)
        pts = frame->pts;
    else
        pts = frame->pkt_dts;
    return pts == AV_NOPTS_VALUE ? 0 : pts;
}

// The time a picture will be queued at (enqueue_picture's rule: a time stamp of 0
// means none, and the running decode clock stands in).
double picture_time(const VideoState* vs, int64_t pts)
{
    return pts ? double(pts) * av_q2d(vs->video_stream->time_base) : vs->video_decode_clock;
}

// Moves the running decode clock past a picture, as enqueue_picture does.
void advance_decode_clock(VideoState* vs, const AVFrame* frame, double time)
{
    vs->video_decode_clock = time;
    const double tick = av_q2d(vs->video_codec->time_base);
    vs->video_decode_clock += tick + frame->repeat_pict * tick * 0.5;
}

// While a seek lands: true when the picture lies before the target and is kept
// aside instead of shown (the latest one stays for a target past the last
// picture); false when it is the landing picture, which ends the skipping.
bool skip_before_target(VideoState* vs, AVFrame* frame, int64_t pts)
{
    if (!vs->video_landing_serial || vs->video_skip_until == NO_PTS)
        return false;
    const double time = picture_time(vs, pts);
    if (time + LANDING_TOLERANCE >= vs->video_skip_until)
        return false;
    advance_decode_clock(vs, frame, time);
    if (!vs->video_held_frame)
        vs->video_held_frame = av_frame_alloc();
    if (vs->video_held_frame) {
        av_frame_unref(vs->video_held_frame);
        av_frame_move_ref(vs->video_held_frame, frame);
    }
    return true;
}

// True for a picture decoded while a seek lands whose marker the decoder has not
// reached yet: the picture comes from before the seek.
bool superseded(const VideoState* vs)
{
    return seek_landing(vs) && vs->video_marker_serial < vs->seek_serial;
}

// Pictures of packets that lie before the target are never shown, so those that no
// other picture refers to need not be decoded at all. Not near the end of the
// input: a target past the last picture lands on the last one decoded, which must
// then be the last one there is.
AVDiscard discard_for(const VideoState* vs, const AVPacket* packet)
{
    const AVDiscard normal = AVDiscard(engine.settings.skipframe);
    if (!vs->video_landing_serial || vs->video_skip_until == NO_PTS ||
        packet->pts == AV_NOPTS_VALUE)
        return normal;
    const int64_t duration = vs->demuxer->format->duration;
    if (duration <= 0 || vs->video_skip_until > double(duration) / AV_TIME_BASE - 1)
        return normal;
    const double time = double(packet->pts) * av_q2d(vs->video_stream->time_base);
    return time + LANDING_TOLERANCE < vs->video_skip_until ? std::max(normal, AVDISCARD_NONREF)
                                                           : normal;
}

bool early_drop_enabled(const VideoState* vs)
{
    const FrameDrop fd = engine.settings.framedrop;
    return master_is_not_video(vs) &&
           (fd == FRAME_DROP_ON ||
            (fd == FRAME_DROP_AUTO && (vs->audio_stream_index >= 0 || playback_speed() != 1)));
}

// Drops a picture the master clock has already passed. Takes picture_mutex.
bool drop_early(VideoState* vs, int64_t pts, int64_t byte_pos)
{
    bool drop = false;
    SDL_mutexP(vs->picture_mutex);
    if (vs->last_shown_pts != NO_PTS && pts && !speed_keeps_late_picture(vs)) {
        const double diff = video_clock_now(vs) - master_clock_now(vs);
        const double time = double(pts) * av_q2d(vs->video_stream->time_base);
        const double step = time - vs->last_shown_pts;
        if (std::fabs(diff) < no_sync_threshold() && step > 0 && step < 10 && diff + step < 0) {
            vs->last_dropped_pos = byte_pos;
            vs->last_dropped_pts = time;
            vs->early_drops++;
            drop = true;
        }
    }
    SDL_mutexV(vs->picture_mutex);
    return drop;
}

// Withdraws a pending overlay request; false when the event loop already took it.
bool withdraw_alloc_request(EngineEventKind kind)
{
    return engine_withdraw(kind);
}

// Asks the event loop for an overlay of the slot's size and waits for it.
// false when the queue was aborted meanwhile.
bool request_overlay(VideoState* vs, QueuedPicture& slot, const AVFrame* frame)
{
    SDL_mutexP(vs->picture_mutex);
    slot.overlay_ready = 0;
    SDL_mutexV(vs->picture_mutex);
    slot.width = frame->width;
    slot.height = frame->height;
    EngineEvent event;
    event.kind = overlay_request_kind(vs); // a held-back next input has its own
    engine_post(event);

    SDL_mutexP(vs->picture_mutex);
    while (!slot.overlay_ready && !queue_is_aborted(&vs->video_queue))
        SDL_CondWait(vs->picture_cond, vs->picture_mutex);
    const bool aborted = queue_is_aborted(&vs->video_queue);
    if (aborted && !slot.overlay_ready && !withdraw_alloc_request(event.kind)) {
        // The loop is allocating for this slot: never leave it allocating for no one.
        while (!slot.overlay_ready)
            SDL_CondWaitTimeout(vs->picture_cond, vs->picture_mutex, 10);
    }
    SDL_mutexV(vs->picture_mutex);
    return !aborted;
}

// Destination planes in Y, U, V order (a YV12 overlay stores Y, V, U).
void overlay_planes(VideoState* vs, const QueuedPicture& slot, uint8_t* data[4], int linesize[4])
{
    SDL_Overlay* o = slot.overlay;
    data[0] = o->pixels[0];
    linesize[0] = o->pitches[0];
    data[3] = nullptr;
    linesize[3] = 0;
    if (vs->plane_mode == PLANE_MODE_ALL) {
        data[1] = o->pixels[2];
        linesize[1] = o->pitches[2];
        data[2] = o->pixels[1];
        linesize[2] = o->pitches[1];
        return;
    }
    // Luma only: the chroma goes to scratch, the overlay keeps its old chroma.
    const int cw = (slot.width + 1) / 2, ch = (slot.height + 1) / 2;
    const int need = cw * ch * 2;
    if (vs->chroma_scratch_size < need) {
        av_free(vs->chroma_scratch);
        vs->chroma_scratch = static_cast<uint8_t*>(av_malloc(size_t(need)));
        vs->chroma_scratch_size = vs->chroma_scratch ? need : 0;
    }
    data[1] = vs->chroma_scratch;
    data[2] = vs->chroma_scratch ? vs->chroma_scratch + cw * ch : nullptr;
    linesize[1] = linesize[2] = cw;
}

} // namespace

int decode_next_picture(VideoState* vs, AVFrame* frame, int64_t* pts, AVPacket* packet)
{
    AVCodecContext* ctx = vs->video_codec;
    for (;;) {
        if (vs->video_decoder_has_output) {
            int ret = avcodec_receive_frame(ctx, frame);
            if (ret >= 0) {
                *pts = chosen_timestamp(frame);
                if (skip_before_target(vs, frame, *pts))
                    continue;
                if (!vs->video_landing_serial && *pts &&
                    speed_thins_picture(vs, double(*pts) * av_q2d(vs->video_stream->time_base))) {
                    av_frame_unref(frame);
                    return 0;
                }
                if (!vs->video_landing_serial && early_drop_enabled(vs) &&
                    drop_early(vs, *pts, frame->pkt_pos)) {
                    av_frame_unref(frame);
                    return 0;
                }
                speed_picture_queued(vs);
                return 1;
            }
            if (ret == AVERROR_EOF && vs->video_landing_serial) {
                // The target lies past the last picture: land on the last one. The
                // decoder stays drained; the next call finds that out again.
                if (vs->video_held_frame && vs->video_held_frame->buf[0]) {
                    av_frame_move_ref(frame, vs->video_held_frame);
                    vs->video_skip_until = NO_PTS;
                    *pts = chosen_timestamp(frame);
                    return 1;
                }
                finish_landing(vs, vs->video_landing_serial); // nothing to show
                vs->video_landing_serial = 0;
            }
            vs->video_decoder_has_output = 0;
            if (ret == AVERROR_EOF) {
                avcodec_flush_buffers(ctx); // drained: ready for packets again
                vs->video_drained = 1;
            }
        }
        av_packet_unref(packet);
        // Running dry: wake the reader now rather than at its next 10 ms check,
        // which a fast decoder would otherwise spend waiting.
        if (queue_get(&vs->video_queue, packet, 0) == 0) {
            SDL_CondSignal(vs->demux_wakeup);
            if (queue_get(&vs->video_queue, packet, 1) < 0)
                return -1;
        } else if (queue_is_aborted(&vs->video_queue)) {
            return -1;
        }
        if (is_flush_packet(packet)) {
            const AVPacket marker = *packet;
            std::memset(packet, 0, sizeof *packet); // the marker is never released
            handle_flush(vs, &marker);
            return 0;
        }
        if (superseded(vs))
            continue; // from before a seek: its marker follows, no use decoding it
        // An empty packet asks the decoder for the pictures it still holds.
        if (packet->size)
            vs->video_drained = 0;
        ctx->skip_frame = speed_discard(vs, packet, discard_for(vs, packet));
        int ret = avcodec_send_packet(ctx, packet->size ? packet : nullptr);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            return 0; // decoding errors are silent
        vs->video_decoder_has_output = 1;
    }
}

int enqueue_picture(VideoState* vs, AVFrame* frame, double pts, int64_t byte_pos)
{
    if (pts == 0)
        pts = vs->video_decode_clock;
    advance_decode_clock(vs, frame, pts);

    // A picture from before a seek that is landing would only be thrown away: it
    // is not queued, and a seek request ends the wait for room.
    SDL_mutexP(vs->picture_mutex);
    while (vs->picture_count >= WAITING_PICTURES_MAX && !queue_is_aborted(&vs->video_queue) &&
           !superseded(vs))
        SDL_CondWait(vs->picture_cond, vs->picture_mutex);
    SDL_mutexV(vs->picture_mutex);
    if (queue_is_aborted(&vs->video_queue))
        return -1;
    if (superseded(vs))
        return 0;

    QueuedPicture& slot = vs->picture_queue[vs->picture_write_index];
    slot.sample_aspect = av_guess_sample_aspect_ratio(vs->demuxer->format, vs->video_stream, frame);
    if (!slot.overlay || !slot.overlay_ready || slot.width != frame->width ||
        slot.height != frame->height) {
        if (!request_overlay(vs, slot, frame))
            return -1;
    }
    if (!slot.overlay) {
        slot.overlay_ready = 0; // ask again for the next picture
        return 0;
    }

    SDL_LockYUVOverlay(slot.overlay);
    uint8_t* data[4];
    int linesize[4];
    overlay_planes(vs, slot, data, linesize);
    if (!data[1] || convert_picture(&vs->scaler, frame, data, linesize) < 0) {
        SDL_UnlockYUVOverlay(slot.overlay);
        engine_log(EngineLogLevel::Error, "Cannot initialize the conversion context\n");
        engine_seams.exit_process(1);
        return -1; // only reached when the exit seam returns
    }
    SDL_UnlockYUVOverlay(slot.overlay);

    slot.pts = pts;
    slot.byte_pos = byte_pos;
    slot.discard = 0;
    // The first picture queued after a seek's marker is the one it lands on.
    // Kept aside: once counted, the slot is the refresh's, which clears it.
    const int landing = vs->video_landing_serial;
    slot.landing_serial = landing;
    vs->video_landing_serial = 0;
    vs->picture_write_index = (vs->picture_write_index + 1) % PICTURE_QUEUE_SIZE;
    SDL_mutexP(vs->picture_mutex);
    vs->picture_count++;
    SDL_mutexV(vs->picture_mutex);
    if (landing)
        request_refresh(vs); // shown now, not at the timer's next step
    return 0;
}

int allocate_overlay(VideoState* vs)
{
    QueuedPicture& slot = vs->picture_queue[vs->picture_write_index];
    if (slot.overlay) {
        SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    const bool mode_set = set_video_mode(vs, &slot) == 0; // the decoder waits meanwhile
    if (mode_set)
        slot.overlay =
            SDL_CreateYUVOverlay(slot.width, slot.height, SDL_YV12_OVERLAY, engine.video_surface);
    // SDL's X11 driver makes the overlay on the X video extension when the server
    // has a port for YV12 (no conversion on our side), else in memory, converted
    // and scaled in software at display time (Xvfb has no such extension).
    if (slot.overlay)
        engine.overlay_in_hardware = slot.overlay->hw_overlay ? 1 : 0;
    const bool usable = slot.overlay && slot.overlay->pitches[0] >= slot.width;
    if (slot.overlay && !usable) {
        SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    // The decoder waits for this answer even when it is a failure; without it the
    // shutdown below would wait for the decoder forever.
    SDL_mutexP(vs->picture_mutex);
    slot.overlay_ready = 1;
    SDL_CondSignal(vs->picture_cond);
    SDL_mutexV(vs->picture_mutex);
    if (!mode_set) {
        video_mode_failed(vs);
        return -1;
    }
    if (!usable) {
        engine_log(EngineLogLevel::Error,
                   "Error: the video system does not support an image\n"
                   "size of %dx%d pixels. Try using -lowres or -vf \"scale=w:h\"\n"
                   "to reduce the image size.\n",
                   slot.width, slot.height);
        vs->stop_requested = 1;
        return -1;
    }
    return 0;
}

int video_decoder_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!packet || !frame) {
        av_packet_free(&packet);
        av_frame_free(&frame);
        return 0;
    }
    int64_t pts = AV_NOPTS_VALUE;
    for (;;) {
        // A seek made while paused is decoded as far as its picture, which the
        // refresh then shows; the request ends this wait at once.
        SDL_mutexP(vs->picture_mutex);
        while (vs->paused && !seek_landing(vs) && !queue_is_aborted(&vs->video_queue))
            SDL_CondWaitTimeout(vs->picture_cond, vs->picture_mutex, PAUSED_POLL_MS);
        SDL_mutexV(vs->picture_mutex);
        av_frame_unref(frame);
        int ret = decode_next_picture(vs, frame, &pts, packet);
        if (ret < 0)
            break;
        if (ret == 0)
            continue;
        const double time = double(pts) * av_q2d(vs->video_stream->time_base);
        if (enqueue_picture(vs, frame, time, frame->pkt_pos) < 0)
            break;
        // Frame stepping pauses in the refresh, once the next picture is on screen:
        // pausing here, when it is merely queued, could stop before anything new
        // was shown.
    }
    avcodec_flush_buffers(vs->video_codec);
    av_frame_free(&vs->video_held_frame);
    av_packet_free(&packet);
    av_frame_free(&frame);
    return 0;
}
