#include "refresh.h"

#include "clocks.h"
#include "display.h"
#include "engine_settings.h"
#include "playback_speed.h"
#include "seek_landing.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/time.h>
}

namespace
{

constexpr int REFRESH_INTERVAL_MS = 5;
// The timer sleeps until the next picture is due, but never longer than this,
// so that a redraw asked for meanwhile waits at most that long.
constexpr int REFRESH_SLEEP_MOST_MS = 20;

// The timer's sleep: until the time the last refresh found the next picture
// due (1 ms when that has passed: the loop has not taken the last ask yet);
// every 5 ms while nothing is due (paused, no pictures).
int refresh_sleep_ms(const VideoState* vs, bool wanted)
{
    if (!wanted)
        return REFRESH_INTERVAL_MS;
    const int64_t due = vs->refresh_due_us.load();
    if (due == 0)
        return REFRESH_INTERVAL_MS;
    const int64_t left = due - av_gettime();
    return int(std::clamp<int64_t>(left / 1000, 1, REFRESH_SLEEP_MOST_MS));
}

// Where the refresh leaves the next one: at `seconds` (wall clock), or 0 for
// the timer's own pace.
void refresh_due_at(VideoState* vs, double seconds)
{
    vs->refresh_due_us = seconds > 0 ? int64_t(seconds * 1000000) : 0;
}
constexpr int64_t STATUS_INTERVAL_US = 30000;

bool late_drop_enabled(const VideoState* vs)
{
    const FrameDrop fd = engine.settings.framedrop;
    return fd == FRAME_DROP_ON ||
           (fd == FRAME_DROP_AUTO && (vs->audio_stream || playback_speed() != 1));
}

void drop_picture(VideoState* vs)
{
    advance_picture(vs);
}

// Pictures waiting, and whether the one at the read index is to be thrown away,
// read under the lock: the decoder counts a slot only after filling it, and marks
// every slot for discarding on a flush.
int pictures_waiting(VideoState* vs, bool* head_discarded = nullptr)
{
    SDL_mutexP(vs->picture_mutex);
    const int count = vs->picture_count;
    if (head_discarded)
        *head_discarded = count > 0 && vs->picture_queue[vs->picture_read_index].discard;
    SDL_mutexV(vs->picture_mutex);
    return count;
}

// The end of a file without video: input read, the audio decoder drained and its
// last sound handed to the device. With autoexit the demux thread ends such a
// playback itself once every queue is empty.
bool audio_played_out(const VideoState* vs)
{
    return vs->audio_stream && vs->end_of_input == 1 && vs->audio_drained &&
           engine.settings.loop == 1 && !engine.settings.autoexit;
}

// The position to report: the time of the picture on screen when there is video
// (so that the label and the bar agree with the picture), else the master clock.
// false while a seek is landing, or before the first picture: the position shown
// then would be one the user has left.
bool reported_position(const VideoState* vs, double* seconds)
{
    if (seek_landing(vs))
        return false;
    if (!vs->video_stream) {
        *seconds = master_clock_now(vs);
        return true;
    }
    if (vs->shown_count == 0)
        return false;
    *seconds = vs->shown_pts;
    return true;
}

// The status line and the position report, at most every 30 ms; `landed` (the
// picture a seek landed on was just shown) reports at once.
void report_status(VideoState* vs, bool landed)
{
    const int64_t t = av_gettime();
    if (!landed && engine.last_status_time && t - engine.last_status_time < STATUS_INTERVAL_US)
        return;
    const bool av = vs->audio_stream && vs->video_stream;
    const int aq = vs->audio_stream ? queue_byte_size(&vs->audio_queue) / 1024 : 0;
    const int vq = vs->video_stream ? queue_byte_size(&vs->video_queue) / 1024 : 0;
    const int sq = vs->subtitle_stream ? queue_byte_size(&vs->subtitle_queue) : 0;
    const int64_t faulty_dts = vs->video_codec ? vs->video_codec->pts_correction_num_faulty_dts : 0;
    const int64_t faulty_pts = vs->video_codec ? vs->video_codec->pts_correction_num_faulty_pts : 0;
    std::printf("%7.2f A-V:%7.3f fd=%4d aq=%5dKB vq=%5dKB sq=%5dB f=%" PRId64 "/%" PRId64 "   \r",
                master_clock_now(vs), av ? audio_clock_now(vs) - video_clock_now(vs) : 0.0,
                vs->early_drops + vs->late_drops, aq, vq, sq, faulty_dts, faulty_pts);

    double clock = 0;
    const bool known = reported_position(vs, &clock);
    const int64_t t_us = int64_t(clock * 1000000);
    const int64_t duration = vs->demuxer ? vs->demuxer->format->duration : 0;
    if (known && t_us > 0 && t_us <= duration && engine.player_window) {
        const int hours = int(clock / 3600);
        const int64_t s = int64_t(clock);
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d/", hours, int(s % 3600 / 60), int(s % 60));
        engine.player_window->SetElapsedTime(double(t_us / 1000), text);
    }
    std::fflush(stdout);
    engine.last_status_time = t;
}

// Shows the picture at the read index and moves past it; a picture that lands a
// seek ends the landing. -1 when the surface could not be opened (the stop is
// requested then).
int show_and_advance(VideoState* vs)
{
    if (!engine.settings.nodisp && !engine.video_surface && open_video_surface(vs) < 0)
        return -1;
    QueuedPicture& p = vs->picture_queue[vs->picture_read_index];
    if (vs->audio_stream && vs->show_mode != SHOW_MODE_VIDEO) {
        // Unseen, the picture still sets the time: the map and the telemetry
        // line follow it as the elapsed label does.
        report_picture(vs, p);
        show_audio_visualisation(vs);
    } else {
        show_picture(vs);
    }
    vs->shown_pts = p.pts;
    vs->shown_count++;
    if (p.landing_serial) {
        finish_landing(vs, p.landing_serial);
        p.landing_serial = 0; // drawn again later (a redraw), it lands nothing
    }
    advance_picture(vs);
    if (vs->step_mode && !vs->paused)
        toggle_pause(vs); // one picture per step
    return 0;
}

} // namespace

void request_refresh(VideoState* vs)
{
    int idle = 0;
    if (!vs->refresh_pending.compare_exchange_strong(idle, 1))
        return;
    EngineEvent event;
    event.kind = EngineEventKind::refresh;
    if (engine_post(event) < 0)
        vs->refresh_pending = 0; // no loop to take it (the engine is stopping)
}

int refresh_timer_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    while (!engine.stopped && !vs->quit_requested) {
        // While paused, refreshes are wanted only to draw again or to show the
        // picture a seek lands on.
        const bool wanted = !vs->paused || vs->refresh_forced || seek_landing(vs);
        if (wanted)
            request_refresh(vs);
        // The stream index, not the stream: the event loop may be switching streams.
        const bool visualising = vs->audio_stream_index >= 0 && vs->show_mode != SHOW_MODE_VIDEO;
        SDL_Delay(Uint32(visualising ? engine.settings.rdftspeed : refresh_sleep_ms(vs, wanted)));
    }
    return 0;
}

int refresh_video(VideoState* vs)
{
    bool landed = false;
    if (!vs->video_stream) {
        if (vs->audio_stream && !engine.settings.nodisp) {
            show_current_frame(vs);
            if (vs->stop_requested)
                return -1; // the surface could not be opened
        }
        if (audio_played_out(vs))
            vs->stop_requested = 1;
    } else {
        if (vs->refresh_forced)
            restore_previous_picture(vs);
        for (;;) {
            bool discarded = false;
            if (pictures_waiting(vs, &discarded) == 0) {
                refresh_due_at(vs, 0); // looked for at the timer's own pace
                // The end: input read, decoder drained, every picture shown. Without
                // the decoder check a short file read whole at once would stop before
                // its first picture; while the input is to be played again it goes on.
                if (vs->end_of_input == 1 && vs->video_drained && engine.settings.loop == 1)
                    vs->stop_requested = 1;
                SDL_mutexP(vs->picture_mutex);
                if (vs->last_dropped_pts != NO_PTS && vs->last_shown_pts < vs->last_dropped_pts) {
                    set_video_clock(vs, vs->last_dropped_pts, vs->last_dropped_pos);
                    vs->last_dropped_pts = NO_PTS;
                }
                SDL_mutexV(vs->picture_mutex);
                break;
            }
            QueuedPicture& p = vs->picture_queue[vs->picture_read_index];
            // While a seek lands, the pictures from before it go unseen too.
            const bool landing = seek_landing(vs);
            if (discarded || (landing && !p.landing_serial)) {
                drop_picture(vs);
                continue;
            }
            landed = p.landing_serial != 0;
            if (landed) {
                // Shown at once, even while paused, and the pictures after it are
                // timed from now, not from the flush.
                vs->display_timer = now_seconds();
                SDL_mutexP(vs->picture_mutex);
                set_video_clock(vs, p.pts, p.byte_pos);
                SDL_mutexV(vs->picture_mutex);
                if (!vs->paused && vs->subtitle_stream)
                    expire_subtitles(&vs->subpictures, vs->video_clock_pts);
            } else if (vs->paused && !vs->refresh_forced) {
                break; // only a redraw or a landing shows a picture while paused
            } else if (!vs->paused) {
                const double step = p.pts - vs->last_shown_pts;
                if (step > 0 && step < 10)
                    vs->last_frame_duration = step;
                const double delay = adjust_frame_delay(vs, vs->last_frame_duration);
                const double now = now_seconds();
                if (now < vs->display_timer + delay) {
                    refresh_due_at(vs, vs->display_timer + delay);
                    return 0; // not due yet: nothing shown, nothing reported
                }
                if (delay > 0)
                    vs->display_timer +=
                        delay * std::max(1.0, std::floor((now - vs->display_timer) / delay));
                SDL_mutexP(vs->picture_mutex);
                set_video_clock(vs, p.pts, p.byte_pos);
                SDL_mutexV(vs->picture_mutex);
                if (pictures_waiting(vs) > 1) {
                    const QueuedPicture& next =
                        vs->picture_queue[(vs->picture_read_index + 1) % PICTURE_QUEUE_SIZE];
                    if (late_drop_enabled(vs) && now > vs->display_timer + (next.pts - p.pts)) {
                        vs->late_drops++;
                        drop_picture(vs);
                        continue;
                    }
                }
                // Subtitles that ended (or were followed) before this picture go;
                // after a stream change the closed stream's ones go at once.
                expire_subtitles(&vs->subpictures, vs->video_clock_pts);
            }
            if (show_and_advance(vs) < 0)
                return -1;
            // The next one is due about a picture's time on (the next refresh
            // works out exactly when).
            refresh_due_at(vs, vs->paused ? 0 : vs->display_timer + vs->last_frame_duration);
            break;
        }
    }
    vs->refresh_forced = 0;
    if (engine.settings.stats)
        report_status(vs, landed);
    return 0;
}
