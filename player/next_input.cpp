#include "next_input.h"

#include "channel_plan.h"
#include "clocks.h"
#include "display.h"
#include "engine.h"
#include "engine_settings.h"
#include "playback.h"
#include "refresh.h"
#include "video_decoder.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

constexpr int TAKE_OVER_WAIT_MS = 2000; // for the next clip's first picture
constexpr int SOUND_WAIT_MS = 300;      // for the current clip's last sample
constexpr int WAIT_STEP_MS = 2;

NextInputState& state()
{
    return engine.next_input;
}

using Clock = std::chrono::steady_clock;

bool has_picture(VideoState* vs)
{
    SDL_mutexP(vs->picture_mutex);
    const bool any = vs->picture_count > 0;
    SDL_mutexV(vs->picture_mutex);
    return any;
}

// The clip ended by itself: everything decoded and shown (as the refresh
// found when it asked for the stop), not a quit or a failure. (The input's
// end flag is not looked at again: the demux thread clears it for a moment
// each time it offers the decoders their drain packets once more.)
bool ended_at_its_end(VideoState* vs)
{
    return !engine.stop_asked && vs->video_stream_index >= 0 && vs->video_drained &&
           !has_picture(vs) && engine.settings.loop == 1;
}

// Closes the pre-opened playback, if any. Its sound, if the callback had
// already gone on to it, comes back to `current` (silence there: it ended).
void close_pending(VideoState* current)
{
    NextInputState& n = state();
    VideoState* p = n.pending.load();
    if (!p)
        return;
    SDL_LockAudio();
    n.pending = nullptr;
    if (n.sound_owner.load() == p)
        n.sound_owner = current;
    SDL_UnlockAudio();
    playback_close(p);
}

bool near_end(VideoState* vs)
{
    if (vs->end_of_input)
        return true;
    const AVFormatContext* ic = vs->demuxer ? vs->demuxer->format : nullptr;
    if (!ic || ic->duration <= 0)
        return false;
    const double start = ic->start_time != AV_NOPTS_VALUE ? double(ic->start_time) / 1e6 : 0;
    const double end = start + double(ic->duration) / 1e6;
    const double at = vs->shown_count > 0 ? vs->shown_pts.load() : start;
    return end - at <= NEXT_INPUT_LEAD_S;
}

// One step of the take-over's wait: overlays are made as the decoders ask;
// everything else is kept for the playback that goes on.
void wait_step(VideoState* vs, std::vector<EngineEvent>* kept)
{
    EngineEvent event;
    if (!engine_take_event(&event, WAIT_STEP_MS))
        return;
    if (event.kind == EngineEventKind::alloc_next_picture)
        next_input_serve_overlay(vs);
    else if (event.kind == EngineEventKind::alloc_picture)
        allocate_overlay(vs);
    else if (event.kind == EngineEventKind::command)
        kept->push_back(event);
}

void post_kept(const std::vector<EngineEvent>& kept)
{
    for (const EngineEvent& event : kept)
        engine_post(event);
}

// The take-over proper: `next` becomes the playback on screen. Event-loop thread.
void promote(VideoState* vs, VideoState* next)
{
    NextInputState& n = state();
    next->refresh_pending = 0;
    // Its first picture is due where the last one's time ends, and the pace
    // goes on as it was.
    next->display_timer = vs->display_timer;
    next->last_frame_duration = vs->last_frame_duration;
    next->area_width = vs->area_width;
    next->area_height = vs->area_height;
    next->display_left = vs->display_left;
    next->display_top = vs->display_top;
    next->display_width = vs->display_width.load();
    next->display_height = vs->display_height.load();
    next->plane_mode = vs->plane_mode.load();
    next->picture_rect = displayed_picture_rect(vs);
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        n.adopted = AdoptedState::unclaimed;
        n.adopted_path = next->path;
        n.adopted_track = next->demuxer ? next->demuxer->track : nullptr;
        const int64_t d = next->demuxer ? next->demuxer->format->duration : 0;
        n.adopted_duration_us = d != AV_NOPTS_VALUE && d > 0 ? d : 0;
        n.next_path.clear(); // the window names the one after when it claims this one
        n.opened_path.clear();
    }
    SDL_LockAudio();
    n.pending = nullptr;
    SDL_UnlockAudio();
    next->held_back = 0;
    engine.current_playback = next;
    next->refresh_thread_handle = SDL_CreateThread(refresh_timer_thread, next);
    refresh_video(next); // its first picture, at once
}

} // namespace

void player_set_next(const char* path)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().next_path = path ? path : "";
}

bool player_next_continues()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().adopted == AdoptedState::unclaimed;
}

bool next_input_claim(PlayerWindow* window)
{
    NextInputState& n = state();
    std::unique_lock<std::mutex> lock(n.mutex);
    const bool same = window && n.adopted_path == window->play_path;
    switch (n.adopted) {
    case AdoptedState::unclaimed:
        if (same) {
            // Under the lock: the playback's stop report (engine_shutdown) waits
            // until the window has these, so they come before it.
            n.adopted = AdoptedState::claimed;
            window->SetTrackCursor(n.adopted_track);
            window->SetTotalDuration(n.adopted_duration_us);
            n.adopted_track.reset();
            return true;
        }
        n.adopted = AdoptedState::abandoned;
        lock.unlock();
        player_stop();
        return false;
    case AdoptedState::owed:
        n.adopted = AdoptedState::none;
        n.adopted_track.reset();
        lock.unlock();
        if (!same)
            return false;
        window->PostPlayerStopped(false);
        return true;
    default:
        return false;
    }
}

void next_input_stop_asked()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().adopted == AdoptedState::unclaimed)
        state().adopted = AdoptedState::abandoned;
}

void next_input_tick(VideoState* vs)
{
    NextInputState& n = state();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        path = n.next_path;
    }
    VideoState* p = n.pending.load();
    if (p && path != p->path) {
        close_pending(vs);
        p = nullptr;
    }
    // Once per choice: a clip that fails to open is left to the window's own
    // start, which says why.
    // A clip shown with its other cameras starts the next one afresh: the
    // window makes that clip's plan of cameras when it starts it.
    if (p || path.empty() || path == n.opened_path || engine.stop_asked || !vs->input_ready ||
        vs->video_stream_index < 0 || !near_end(vs) || !channel_plan_get().others.empty())
        return;
    n.opened_path = path;
    n.pending = playback_open(path.c_str(), engine.settings.f, true);
}

VideoState* next_input_take_over(VideoState* vs)
{
    NextInputState& n = state();
    VideoState* next = n.pending.load();
    if (!next)
        return nullptr;
    bool unclaimed;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        unclaimed = n.adopted == AdoptedState::unclaimed;
    }
    // A clip the window has not claimed yet hands on to none: the window
    // would not know which clip plays.
    if (unclaimed || !ended_at_its_end(vs)) {
        close_pending(vs);
        return nullptr;
    }
    std::vector<EngineEvent> kept;
    const auto picture_until = Clock::now() + std::chrono::milliseconds(TAKE_OVER_WAIT_MS);
    while (!next->input_ready || (next->video_stream_index >= 0 && !has_picture(next))) {
        if (next->held_back == 2 || engine.stop_asked || Clock::now() > picture_until) {
            close_pending(vs);
            post_kept(kept);
            return nullptr;
        }
        wait_step(vs, &kept);
    }
    // Like for like: a clip with sound after one without (or the other way
    // round) starts as its own playback, opening or closing the device.
    const bool sound = vs->audio_stream_index >= 0;
    if (next->video_stream_index < 0 || sound != (next->audio_stream_index >= 0)) {
        close_pending(vs);
        post_kept(kept);
        return nullptr;
    }
    if (sound) {
        const auto sound_until = Clock::now() + std::chrono::milliseconds(SOUND_WAIT_MS);
        while (n.sound_owner.load() != next && !engine.stop_asked && Clock::now() < sound_until)
            wait_step(vs, &kept);
        if (engine.stop_asked) {
            close_pending(vs);
            post_kept(kept);
            return nullptr;
        }
        SDL_LockAudio();
        if (n.sound_owner.load() != next) {
            // The current clip's sound outlasts its pictures: it is cut here,
            // and the next clip's clock starts now.
            next->audio_clock_pts = 0.0;
            next->audio_clock_drift = -now_seconds();
            n.sound_owner = next;
        }
        SDL_UnlockAudio();
    }
    // The current clip's last picture stays its whole time on screen (its
    // sound, when there is any, has mostly ended by now).
    const double due = vs->display_timer + std::clamp(vs->last_frame_duration, 0.0, 0.2);
    while (now_seconds() < due && !engine.stop_asked)
        wait_step(vs, &kept);
    promote(vs, next);
    playback_close(vs);
    if (engine.player_window)
        engine.player_window->PostPlayerStopped(false);
    post_kept(kept);
    return next;
}

EngineEventKind overlay_request_kind(VideoState* vs)
{
    if (!playback_held_back(vs))
        return EngineEventKind::alloc_picture;
    vs->overlay_asked = 1;
    return EngineEventKind::alloc_next_picture;
}

void next_input_serve_overlay(VideoState* current)
{
    VideoState* target = state().pending.load();
    if (!target || !target->overlay_asked)
        target = current;
    if (!target->overlay_asked)
        return; // withdrawn, or answered already
    target->overlay_asked = 0;
    if (!playback_held_back(target) || !engine.video_surface) {
        allocate_overlay(target); // it took over meanwhile: as for any playback
        return;
    }
    // Made for the surface the current clip is drawn on, which stays as it is.
    QueuedPicture& slot = target->picture_queue[target->picture_write_index];
    if (slot.overlay)
        SDL_FreeYUVOverlay(slot.overlay);
    slot.overlay =
        SDL_CreateYUVOverlay(slot.width, slot.height, SDL_YV12_OVERLAY, engine.video_surface);
    if (slot.overlay && slot.overlay->pitches[0] < slot.width) {
        SDL_FreeYUVOverlay(slot.overlay);
        slot.overlay = nullptr;
    }
    SDL_mutexP(target->picture_mutex);
    slot.overlay_ready = 1;
    SDL_CondSignal(target->picture_cond);
    SDL_mutexV(target->picture_mutex);
}

bool playback_held_back(const VideoState* vs)
{
    return vs->held_back != 0;
}

void next_input_open_failed(VideoState* vs)
{
    vs->held_back = 2;
}

int next_input_device_format(const VideoState* vs, AudioFormat* format)
{
    if (!playback_held_back(vs))
        return 0;
    const VideoState* owner = state().sound_owner.load();
    if (!owner || owner->audio_device_bytes <= 0)
        return -1;
    *format = owner->audio_target;
    return owner->audio_device_bytes;
}

void next_input_sound_opened(VideoState* vs)
{
    state().sound_owner = vs;
}

bool next_input_sound_serves(const VideoState* vs)
{
    const VideoState* owner = state().sound_owner.load();
    return owner == vs || owner == nullptr;
}

void next_input_sound_closed(const VideoState* vs)
{
    VideoState* expected = const_cast<VideoState*>(vs);
    state().sound_owner.compare_exchange_strong(expected, nullptr);
}

VideoState* next_input_sound_playback(VideoState* user)
{
    VideoState* owner = state().sound_owner.load();
    return owner ? owner : user;
}

bool next_input_hand_over_sound(VideoState** vs)
{
    VideoState* current = *vs;
    VideoState* next = state().pending.load();
    if (!next || current != engine.current_playback.load() || !current->audio_drained)
        return false;
    // Not while pictures are still being decoded: the next clip's clock would
    // run ahead of the pictures still to come.
    if (current->video_stream_index >= 0 && !current->video_drained)
        return false;
    if (!next->input_ready || next->audio_stream_index < 0 || !next->audio_stream)
        return false;
    state().sound_owner = next;
    *vs = next;
    return true;
}

void next_input_cancel()
{
    close_pending(engine.current_playback.load());
    std::lock_guard<std::mutex> lock(state().mutex);
    state().next_path.clear();
    state().opened_path.clear();
}

bool next_input_report_due()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    NextInputState& n = state();
    switch (n.adopted) {
    case AdoptedState::unclaimed:
        n.adopted = AdoptedState::owed;
        return false;
    case AdoptedState::abandoned:
        n.adopted = AdoptedState::none;
        n.adopted_track.reset();
        return false;
    case AdoptedState::owed:
        return false;
    default:
        n.adopted = AdoptedState::none;
        return true;
    }
}
