// The subpicture queue: a ring of four decoded bitmap subtitles from the subtitle
// decoder thread (only producer) to the event-loop thread (only consumer: retiring
// in the refresh, blending in the display).
//
// Its use in the engine (the VideoState holds one queue, `subpictures`):
//   playback_open:    subpicture_queue_init(&vs->subpictures) (the queue owns its
//                     mutex and condition)
//   component_open:   subpicture_queue_start(&vs->subpictures) before the subtitle
//                     thread is created
//   component_close:  after queue_abort(&vs->subtitle_queue) and before waiting for
//                     the thread: subpicture_queue_abort(&vs->subpictures)
//   refresh_video:    when a subtitle stream is open, before the picture is shown:
//                     expire_subtitles(&vs->subpictures, vs->video_clock_pts)
//   show_picture:     when a subtitle stream is open:
//                     blend_due_subtitle_on_overlay(&vs->subpictures, picture.pts,
//                                                   picture.overlay)
//                     (subtitle_overlay.h; it locks the overlay around
//                     blend_due_subtitle)
//   playback_close:   subpicture_queue_destroy(&vs->subpictures), after the
//                     subtitle thread has ended
// The decoder side is run_subtitle_decoder (subtitle_decode_loop.h).
#pragma once
#include "subtitle_blend.h"

#include <SDL_mutex.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

constexpr int SUBPICTURE_QUEUE_SIZE = 4;

// One slot. The subtitle's palettes hold YUVA entries once the slot is queued.
struct QueuedSubtitle {
    double pts;          // seconds on the subtitle stream's clock
    AVSubtitle subtitle; // owned by the slot while queued; released on retiring
};

struct SubpictureQueue {
    // A slot is written by the decoder thread only while it is outside the queue,
    // so the event-loop thread reads queued slots without the lock.
    QueuedSubtitle slots[SUBPICTURE_QUEUE_SIZE];
    int write_index; // decoder thread only
    int read_index;  // event-loop thread only

    // Guarded by `mutex`; `cond` is signalled whenever room is made or on abort.
    int count;          // queued subtitles, 0..4
    int stream_changed; // the stream was closed; the next refresh drops stale ones
    int stale_count;    // how many queued subtitles belong to the closed stream
    int aborted;        // set by abort, cleared by start; no commits meanwhile
    SDL_mutex* mutex;
    SDL_cond* cond;
};

// Zeroes the queue and creates its lock and condition; the queue starts aborted
// (no decoder may commit before subpicture_queue_start). 0, or -1 when SDL cannot
// create them. Any thread, before the queue is shared.
int subpicture_queue_init(SubpictureQueue* q);

// Releases every queued subtitle and destroys the lock and condition. No other
// thread may use the queue any more (the decoder thread has ended).
void subpicture_queue_destroy(SubpictureQueue* q);

// Lets a new decoder thread commit. Takes the lock. Thread opening the stream.
void subpicture_queue_start(SubpictureQueue* q);

// The stream is being closed: no further commits, a decoder waiting for room wakes
// and gives up, and the subtitles queued now are marked stale so that the next
// expire_subtitles drops them (subtitles of a stream opened afterwards are kept).
// Until then subpicture_current gives nothing. Takes the lock. Thread closing the
// stream (demux or event loop).
void subpicture_queue_abort(SubpictureQueue* q);

// Whether the queue is aborted. Takes the lock. Any thread.
bool subpicture_queue_aborted(SubpictureQueue* q);

// Queued subtitles now. Takes the lock. Any thread.
int subpicture_queue_count(SubpictureQueue* q);

// Decoder thread: waits until a slot is free and returns it (cleared, still outside
// the queue), or null once the queue is aborted. Takes the lock; waits on `cond`.
QueuedSubtitle* subpicture_wait_for_slot(SubpictureQueue* q);

// Decoder thread: puts the slot returned by subpicture_wait_for_slot, filled,
// into the queue. After an abort the slot's subtitle is released instead. 1 queued,
// 0 released. Takes the lock; does not signal (only the consumer waits for room).
int subpicture_commit(SubpictureQueue* q);

// Event-loop thread (refresh): after a stream change drops the stale subtitles;
// otherwise retires the current subtitle when it has ended before
// `video_clock` (seconds), or when the next one has started before it: at most one
// per call. End and start display times are milliseconds after the slot's pts.
// Returns how many subtitles were released. Takes the lock to count down and
// signals `cond`.
int expire_subtitles(SubpictureQueue* q, double video_clock);

// Event-loop thread: the current subtitle (oldest queued), or null when the queue
// is empty or holds only stale subtitles. The slot stays owned by the queue and is
// valid until the next expire_subtitles. Takes the lock to read the count.
const QueuedSubtitle* subpicture_current(SubpictureQueue* q);

// Event-loop thread (display), with the picture's pixels locked: blends the
// current subtitle into the planes when the picture at `picture_pts` (seconds) is
// at or after the subtitle's start. Returns the number of rectangles blended, 0
// when nothing is due.
int blend_due_subtitle(SubpictureQueue* q, double picture_pts, const YuvPlanes* planes,
                       int picture_width, int picture_height);
