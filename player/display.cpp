#include "display.h"

#include "engine_log.h"
#include "channel_compose.h"
#include "embedded_input.h"
#include "engine_settings.h"
#include "engine_seams.h"
#include "overlay_draw.h"
#include "speed_trace.h"
#include "subtitle_overlay.h"

#include <algorithm>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavutil/time.h>
}

// The window's laid-out video area, when it gives one. The flag is read before the
// sizes, which the window writes before setting it.
static bool window_area(int* width, int* height)
{
    if (!engine.player_window ||
        engine.player_window->video_area_ready.load(std::memory_order_acquire) != 1)
        return false;
    *width = engine.player_window->video_width.load();
    *height = engine.player_window->video_height.load();
    return *width > 0 && *height > 0;
}

// The window's video area; without one (command line) the size of `picture` (one
// this thread may read: the slot whose overlay is being made while the decoder
// waits), else the stream's coded size, else 640 x 480.
static void area_size(const VideoState* vs, const QueuedPicture* picture, int* width, int* height)
{
    *width = engine.player_window ? engine.player_window->video_width.load() : 0;
    *height = engine.player_window ? engine.player_window->video_height.load() : 0;
    if (*width > 0 && *height > 0)
        return;
    *width = 640;
    *height = 480;
    if (picture && picture->width > 0 && picture->height > 0) {
        *width = picture->width;
        *height = picture->height;
    } else if (vs->video_stream && vs->video_stream->codecpar->width > 0) {
        *width = vs->video_stream->codecpar->width;
        *height = vs->video_stream->codecpar->height;
    }
}

// Fills the whole surface black and puts it on the screen. Surface lock held.
static void clear_surface_locked(VideoState* vs)
{
    if (!engine.video_surface)
        return;
    SDL_FillRect(engine.video_surface, nullptr, SDL_MapRGB(engine.video_surface->format, 0, 0, 0));
    SDL_UpdateRect(engine.video_surface, 0, 0, 0, 0);
    vs->picture_rect = SDL_Rect{0, 0, 0, 0};
}

int set_video_mode(VideoState* vs, const QueuedPicture* picture)
{
    int width, height;
    area_size(vs, picture, &width, &height);
    const Uint32 windowed = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RESIZABLE | SDL_HWACCEL;
    const Uint32 full = SDL_FULLSCREEN | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWACCEL;
    // SDL cannot make a surface inside another program's window full screen.
    const bool embedded = engine.player_window && engine.player_window->video_window_handle;
    const bool want_full = engine.settings.fs && !embedded;
    std::unique_lock<std::mutex> lock(engine.surface_mutex);
    SDL_Surface* surface = SDL_SetVideoMode(width, height, 0, want_full ? full : windowed);
    if (!surface && want_full)
        surface = SDL_SetVideoMode(width, height, 0, windowed);
    engine.video_surface = surface;
    if (surface)
        select_embedded_button_input();
    vs->picture_rect = SDL_Rect{0, 0, 0, 0}; // a new surface starts black
    lock.unlock();
    if (!surface)
        return -1;
    SDL_WM_SetCaption("Video Window", "Video Window");
    vs->display_width = surface->w;
    vs->display_height = surface->h;
    int area_w, area_h;
    if (window_area(&area_w, &area_h) && area_w == width && area_h == height) {
        vs->area_width = width;
        vs->area_height = height;
    }
    return 0;
}

void video_mode_failed(VideoState* vs)
{
    if (engine.player_window)
        engine_message_box("SDL: could not set video mode - exiting");
    vs->stop_requested = 1;
}

int open_video_surface(VideoState* vs)
{
    if (set_video_mode(vs) == 0)
        return 0;
    video_mode_failed(vs);
    return -1;
}

void show_current_frame(VideoState* vs)
{
    if (!engine.video_surface && open_video_surface(vs) < 0)
        return;
    if (vs->audio_stream && vs->show_mode != SHOW_MODE_VIDEO)
        show_audio_visualisation(vs);
    else if (vs->video_stream)
        show_picture(vs);
}

void compute_display_rect(SDL_Rect* out, int left, int top, int area_width, int area_height,
                          const QueuedPicture* picture)
{
    float aspect = 0;
    if (picture->sample_aspect.num && picture->sample_aspect.den)
        aspect = float(picture->sample_aspect.num) / float(picture->sample_aspect.den);
    if (aspect <= 0)
        aspect = 1;
    const float ratio =
        picture->height ? float(picture->width) / float(picture->height) * aspect : 1.0f;
    int height = area_height;
    int width = int(std::lround(double(area_height) * ratio)) & ~1;
    if (width > area_width) {
        width = area_width;
        height = int(std::lround(double(area_width) / ratio)) & ~1;
    }
    const int x = (area_width - width) / 2;
    const int y = (area_height - height) / 2;
    out->x = Sint16(left + x);
    out->y = Sint16(top + y);
    out->w = Uint16(width > 1 ? width : 1);
    out->h = Uint16(height > 1 ? height : 1);
}

void report_picture(VideoState* vs, const QueuedPicture& picture)
{
    const auto pts_us = int64_t(picture.pts * 1000000);
    if (!engine.player_window)
        return;
    engine.player_window->SetPictureTime(pts_us);
    const TrackCursor* track = vs->demuxer ? vs->demuxer->track.get() : nullptr;
    if (!track)
        return;
    // Above 1x every fix the pictures passed goes on the trace (speed_trace.h).
    bool handled = false;
    const int64_t previous = vs->trace_reported_us;
    vs->trace_reported_us = pts_us;
    for (const TraceFix& passed :
         speed_trace_fixes(*track, previous, pts_us, picture.landing_serial != 0, &handled)) {
        engine.player_window->SetTraceFix(passed.index);
        engine.player_window->PostTracePoint(float(passed.longitude), float(passed.latitude));
    }
    if (handled)
        return;
    TraceFix fix;
    if (track_cursor_trace_fix(*track, pts_us, &fix)) {
        engine.player_window->SetTraceFix(fix.index);
        engine.player_window->PostTracePoint(float(fix.longitude), float(fix.latitude));
        return;
    }
    // A seek while paused shows one picture, which seldom lies within reach
    // of a fix: the map shows where the vehicle was then, as the telemetry
    // line does, rather than where it was before the seek.
    if (picture.landing_serial && vs->paused) {
        const Telemetry here = track_cursor_sample(*track, pts_us);
        if (!here.valid)
            return;
        engine.player_window->SetTraceFix(here.fix_index);
        engine.player_window->PostTracePoint(float(here.longitude), float(here.latitude));
    }
}

// Puts the picture's overlay letterboxed into the video area, while the window has
// it laid out. The whole area goes to the screen again only when asked
// (`whole_area`: a redraw over what the window painted) or when the picture moved;
// otherwise the bars beside it are on screen already.
static void draw_picture(VideoState* vs, const QueuedPicture& picture, bool whole_area)
{
    if (!engine.video_surface)
        return;
    if (!engine.player_window || engine.player_window->video_area_ready != 1)
        return;
    // A new size of the video area reaches the surface before this picture does,
    // even when the window's notice of it is still queued.
    if (follow_video_area(vs) < 0)
        return;
    int width, height;
    if (!window_area(&width, &height)) {
        // SDL's own window: the surface is the area.
        width = vs->display_width;
        height = vs->display_height;
    }
    // With other cameras the picture shown is their composition.
    SDL_Overlay* overlay = picture.overlay;
    QueuedPicture shape = picture;
    if (vs->channels) {
        const bool settle = picture.landing_serial || vs->paused || vs->shown_count == 0;
        if (SDL_Overlay* composed =
                channel_set_compose(vs->channels, vs, picture, width, height, settle ? 1000 : 20)) {
            overlay = composed;
            shape.width = composed->w;
            shape.height = composed->h;
            shape.sample_aspect = AVRational{1, 1};
        }
    }
    SDL_Rect rect;
    compute_display_rect(&rect, 0, 0, width, height, &shape);
    const int display_width = vs->display_width, display_height = vs->display_height;
    const int update_w = display_width > width ? display_width : width;
    const int update_h = display_width > width ? display_height : height;
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    const SDL_Rect& last = vs->picture_rect;
    if (rect.x != last.x || rect.y != last.y || rect.w != last.w || rect.h != last.h) {
        // The picture moved or changed its shape: nothing of the old one may stay
        // beside it.
        clear_surface_locked(vs);
        vs->picture_rect = rect;
        whole_area = true;
    }
    if (whole_area)
        SDL_UpdateRect(engine.video_surface, 0, 0,
                       Sint32(std::min(update_w, engine.video_surface->w)),
                       Sint32(std::min(update_h, engine.video_surface->h)));
    // The digital zoom shows a part of the picture (with other cameras, of
    // their composition) in the picture's place.
    const SourceRect source = picture_zoom_source_rect(vs->zoom, overlay->w, overlay->h);
    if (!draw_overlay_converted(vs, engine.video_surface, overlay, rect, source))
        SDL_DisplayYUVOverlay(overlay, &rect);
}

void show_picture(VideoState* vs)
{
    QueuedPicture& picture = vs->picture_queue[vs->picture_read_index];
    report_picture(vs, picture);
    if (!picture.overlay)
        return;
    if (vs->subtitle_stream)
        blend_due_subtitle_on_overlay(&vs->subpictures, picture.pts, picture.overlay);
    if (engine_seams.picture_shown)
        engine_seams.picture_shown(vs, &picture);
    draw_picture(vs, picture, false);
}

void redraw_last_picture(VideoState* vs)
{
    // The index, not the stream: the video area's notice may come while the demux
    // thread is still opening the streams.
    if (vs->audio_stream_index >= 0 && vs->show_mode != SHOW_MODE_VIDEO)
        return; // the waves or the spectrum are drawn anew by every refresh
    // The slot just behind the read index holds the picture on screen; the decoder
    // never fills that one, but marks it on a flush (under the lock).
    const QueuedPicture& last =
        vs->picture_queue[(vs->picture_read_index + PICTURE_QUEUE_SIZE - 1) % PICTURE_QUEUE_SIZE];
    SDL_mutexP(vs->picture_mutex);
    const bool drawable = last.overlay && last.overlay_ready && !last.discard;
    SDL_mutexV(vs->picture_mutex);
    if (!drawable)
        return;
    draw_picture(vs, last, true);
}

void show_audio_visualisation(VideoState* vs)
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    if (!engine.video_surface || !vs->audio_stream)
        return;
    const VisualArea area = {vs->show_mode,   vs->paused,        vs->display_left,
                             vs->display_top, vs->display_width, vs->display_height};
    // The callback writes the ring and its counters; the samples to draw are copied
    // out while it cannot, and drawn after it may again. Lock order: surface, ring.
    std::unique_lock<std::mutex> ring_lock(vs->sample_ring_mutex);
    const AudioRingView ring = {vs->sample_ring,
                                SAMPLE_RING_SIZE,
                                vs->sample_ring_index,
                                vs->audio_unplayed_bytes,
                                vs->audio_target.channels,
                                vs->audio_target.sample_rate,
                                engine.audio_callback_time.load(),
                                av_gettime()};
    const int captured = visual_capture(&vs->visual, &ring, &area);
    ring_lock.unlock();
    if (captured < 0)
        return;
    const VisualTarget target = visual_target_for_surface(engine.video_surface);
    visual_draw(&vs->visual, &area, &target);
}

void release_audio_visualisation(VideoState* vs)
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    audio_visual_release(&vs->visual);
}

int resize_video_surface(VideoState* vs, int width, int height)
{
    const Uint32 flags = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RESIZABLE | SDL_HWACCEL;
    std::unique_lock<std::mutex> lock(engine.surface_mutex);
    SDL_Surface* surface = SDL_SetVideoMode(width, height, 0, flags);
    if (!surface) {
        // A size SDL refuses keeps the one we had; only when that is gone too does
        // the playback end, as when the surface is first opened.
        surface = SDL_SetVideoMode(vs->display_width, vs->display_height, 0, flags);
    }
    engine.video_surface = surface;
    if (surface)
        select_embedded_button_input();
    vs->picture_rect = SDL_Rect{0, 0, 0, 0};
    lock.unlock();
    if (!surface) {
        video_mode_failed(vs);
        return -1;
    }
    vs->display_width = surface->w;
    vs->display_height = surface->h;
    return 0;
}

int follow_video_area(VideoState* vs)
{
    int width, height;
    if (!engine.video_surface || !window_area(&width, &height))
        return 0;
    if (width == vs->area_width && height == vs->area_height)
        return 0;
    if (resize_video_surface(vs, width, height) < 0)
        return -1;
    // Remembered even when SDL kept the old size, so that a size it refuses is
    // asked for once, not for every picture.
    vs->area_width = width;
    vs->area_height = height;
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    clear_surface_locked(vs);
    return 1;
}

void clear_display_area(VideoState* vs)
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    if (!engine.video_surface)
        return;
    SDL_Rect rect{Sint16(vs->display_left), Sint16(vs->display_top), Uint16(vs->display_width),
                  Uint16(vs->display_height)};
    SDL_FillRect(engine.video_surface, &rect, SDL_MapRGB(engine.video_surface->format, 0, 0, 0));
    SDL_UpdateRect(engine.video_surface, rect.x, rect.y, rect.w, rect.h);
}

void refresh_video_area(int width, int height)
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    if (engine.video_surface)
        SDL_UpdateRect(engine.video_surface, 0, 0, Sint32(std::min(width, engine.video_surface->w)),
                       Sint32(std::min(height, engine.video_surface->h)));
}

SDL_Rect displayed_picture_rect(const VideoState* vs)
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    return vs->picture_rect;
}

bool video_surface_exists()
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    return engine.video_surface != nullptr;
}

void forget_video_surface()
{
    std::lock_guard<std::mutex> lock(engine.surface_mutex);
    engine.video_surface = nullptr;
}
