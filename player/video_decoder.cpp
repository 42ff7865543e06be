#include "video_decoder.h"

#include "clocks.h"
#include "display.h"
#include "engine_seams.h"
#include "engine_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int WAITING_PICTURES_MAX = 2;
constexpr int PAUSED_POLL_MS = 10;

// Resets every slot and the timing state after a flush, once the refresh side has
// thrown away the pictures from before it.
void handle_flush(VideoState* vs)
{
    avcodec_flush_buffers(vs->video_codec);
    vs->video_decoder_has_output = 0;
    vs->video_drained = 0;
    SDL_mutexP(vs->picture_mutex);
    for (QueuedPicture& slot : vs->picture_queue)
        slot.discard = 1;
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
    if (engine_settings.drp < 0)
        pts = frame->best_effort_timestamp;
    else if (engine_settings.drp)
        pts = frame->pts;
    else
        pts = frame->pkt_dts;
    return pts == AV_NOPTS_VALUE ? 0 : pts;
}

bool early_drop_enabled(const VideoState* vs)
{
    const int fd = engine_settings.framedrop;
    return master_is_not_video(vs) && (fd > 0 || (fd < 0 && vs->audio_stream_index >= 0));
}

// Drops a picture the master clock has already passed. Takes picture_mutex.
bool drop_early(VideoState* vs, int64_t pts, int64_t byte_pos)
{
    bool drop = false;
    SDL_mutexP(vs->picture_mutex);
    if (vs->last_shown_pts != NO_PTS && pts) {
        const double diff = video_clock_now(vs) - master_clock_now(vs);
        const double time = double(pts) * av_q2d(vs->video_stream->time_base);
        const double step = time - vs->last_shown_pts;
        if (std::fabs(diff) < 10 && step > 0 && step < 10 && diff + step < 0) {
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
bool withdraw_alloc_request()
{
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENTMASK(ALLOC_PICTURE_EVENT)) == 1;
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
    SDL_Event event{};
    event.type = ALLOC_PICTURE_EVENT;
    event.user.data1 = vs;
    SDL_PushEvent(&event);

    SDL_mutexP(vs->picture_mutex);
    while (!slot.overlay_ready && !queue_is_aborted(&vs->video_queue))
        SDL_CondWait(vs->picture_cond, vs->picture_mutex);
    const bool aborted = queue_is_aborted(&vs->video_queue);
    if (aborted && !slot.overlay_ready && !withdraw_alloc_request()) {
        // The loop is allocating for this slot: never leave it allocating for no one.
        while (!slot.overlay_ready)
            SDL_CondWaitTimeout(vs->picture_cond, vs->picture_mutex, 10);
    }
    SDL_mutexV(vs->picture_mutex);
    return !aborted;
}

// Destination planes in Y, U, V order (a YV12 overlay stores Y, V, U).
void overlay_planes(VideoState* vs, const QueuedPicture& slot, uint8_t* data[4],
                    int linesize[4])
{
    SDL_Overlay* o = slot.overlay;
    data[0] = o->pixels[0];
    linesize[0] = o->pitches[0];
    data[3] = nullptr;
    linesize[3] = 0;
    if (vs->plane_mode == 0) {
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

}  // namespace

int decode_next_picture(VideoState* vs, AVFrame* frame, int64_t* pts, AVPacket* packet)
{
    AVCodecContext* ctx = vs->video_codec;
    for (;;) {
        if (vs->video_decoder_has_output) {
            int ret = avcodec_receive_frame(ctx, frame);
            if (ret >= 0) {
                *pts = chosen_timestamp(frame);
                if (early_drop_enabled(vs) && drop_early(vs, *pts, frame->pkt_pos)) {
                    av_frame_unref(frame);
                    return 0;
                }
                return 1;
            }
            vs->video_decoder_has_output = 0;
            if (ret == AVERROR_EOF) {
                avcodec_flush_buffers(ctx);  // drained: ready for packets again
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
            std::memset(packet, 0, sizeof *packet);  // the marker is never released
            handle_flush(vs);
            return 0;
        }
        // An empty packet asks the decoder for the pictures it still holds.
        if (packet->size)
            vs->video_drained = 0;
        int ret = avcodec_send_packet(ctx, packet->size ? packet : nullptr);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
            return 0;  // decoding errors are silent
        vs->video_decoder_has_output = 1;
    }
}

int enqueue_picture(VideoState* vs, AVFrame* frame, double pts, int64_t byte_pos)
{
    if (pts == 0)
        pts = vs->video_decode_clock;
    else
        vs->video_decode_clock = pts;
    const double tick = av_q2d(vs->video_codec->time_base);
    vs->video_decode_clock += tick + frame->repeat_pict * tick * 0.5;

    SDL_mutexP(vs->picture_mutex);
    while (vs->picture_count >= WAITING_PICTURES_MAX && !queue_is_aborted(&vs->video_queue))
        SDL_CondWait(vs->picture_cond, vs->picture_mutex);
    SDL_mutexV(vs->picture_mutex);
    if (queue_is_aborted(&vs->video_queue))
        return -1;

    QueuedPicture& slot = vs->picture_queue[vs->picture_write_index];
    slot.sample_aspect = av_guess_sample_aspect_ratio(vs->demuxer->format, vs->video_stream,
                                                      frame);
    if (!slot.overlay || !slot.overlay_ready || slot.width != frame->width ||
        slot.height != frame->height) {
        if (!request_overlay(vs, slot, frame))
            return -1;
    }
    if (!slot.overlay) {
        slot.overlay_ready = 0;  // ask again for the next picture
        return 0;
    }

    SDL_LockYUVOverlay(slot.overlay);
    uint8_t* data[4];
    int linesize[4];
    overlay_planes(vs, slot, data, linesize);
    vs->scaler = sws_getCachedContext(vs->scaler, frame->width, frame->height,
                                      AVPixelFormat(frame->format), frame->width,
                                      frame->height, AV_PIX_FMT_YUV420P,
                                      engine_settings.scaler_flags, nullptr, nullptr, nullptr);
    if (!vs->scaler || !data[1]) {
        SDL_UnlockYUVOverlay(slot.overlay);
        std::fprintf(stderr, "Cannot initialize the conversion context\n");
        engine_seams.exit_process(1);
        return -1;  // only reached when the exit seam returns
    }
    sws_scale(vs->scaler, frame->data, frame->linesize, 0, frame->height, data, linesize);
    SDL_UnlockYUVOverlay(slot.overlay);

    slot.pts = pts;
    slot.byte_pos = byte_pos;
    slot.discard = 0;
    vs->picture_write_index = (vs->picture_write_index + 1) % PICTURE_QUEUE_SIZE;
    SDL_mutexP(vs->picture_mutex);
    vs->picture_count++;
    SDL_mutexV(vs->picture_mutex);
    return 0;
}

int allocate_overlay(VideoState* vs)
{
    QueuedPicture& slot = vs->picture_queue[vs->picture_write_index];
    if (slot.overlay) {
        SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    const bool mode_set = set_video_mode(vs, &slot) == 0;  // the decoder waits meanwhile
    if (mode_set)
        slot.overlay =
            SDL_CreateYUVOverlay(slot.width, slot.height, SDL_YV12_OVERLAY, video_surface);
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
        std::fprintf(stderr,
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
        while (vs->paused && !queue_is_aborted(&vs->video_queue))
            SDL_Delay(PAUSED_POLL_MS);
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
    av_packet_free(&packet);
    av_frame_free(&frame);
    return 0;
}
