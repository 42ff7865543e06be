/*
 * Passes subtitles from one producer to one consumer through a ring whose occupied slots start at
 * read_index and run for count places, wrapping at the end. The producer takes the slot at
 * write_index, fills it without the lock and commits it; raising count under the lock hands it
 * over. The consumer reads the oldest slot and retires it by the video clock, which makes room
 * again. An abort stops commits but leaves the queued slots for the consumer to release.
 */
#include "subpicture_queue.h"

#include "lock_pair.h"

#include <cstring>

namespace
{

// Zeroing after the free leaves no rectangles behind, so releasing the slot again would free
// nothing.
void release_slot(QueuedSubtitle* slot)
{
    avsubtitle_free(&slot->subtitle);
    std::memset(slot, 0, sizeof *slot);
}

double start_of(const QueuedSubtitle& s)
{
    return s.pts + s.subtitle.start_display_time / 1000.0;
}
double end_of(const QueuedSubtitle& s)
{
    return s.pts + s.subtitle.end_display_time / 1000.0;
}

} // namespace

int subpicture_queue_init(SubpictureQueue* q)
{
    std::memset(q, 0, sizeof *q);
    q->aborted = 1;
    return lock_pair_create(&q->mutex, &q->cond);
}

void subpicture_queue_destroy(SubpictureQueue* q)
{
    // Visits the occupied slots only: with read_index 3 and count 2 it releases slots 3 and 0.
    for (int i = 0; i < q->count; ++i)
        release_slot(&q->slots[(q->read_index + i) % SUBPICTURE_QUEUE_SIZE]);
    q->count = 0;
    lock_pair_destroy(&q->mutex, &q->cond);
}

void subpicture_queue_start(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    q->aborted = 0;
    SDL_mutexV(q->mutex);
}

void subpicture_queue_abort(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    q->aborted = 1;
    q->stream_changed = 1;
    // Remembers how many are old, since a reopened stream may commit before the next expiry: with
    // 2 stale and 1 new, count is 3 and just the first 2 are dropped.
    q->stale_count = q->count;
    SDL_CondSignal(q->cond);
    SDL_mutexV(q->mutex);
}

bool subpicture_queue_aborted(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    const bool aborted = q->aborted != 0;
    SDL_mutexV(q->mutex);
    return aborted;
}

int subpicture_queue_count(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    const int count = q->count;
    SDL_mutexV(q->mutex);
    return count;
}

QueuedSubtitle* subpicture_wait_for_slot(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    while (q->count >= SUBPICTURE_QUEUE_SIZE && !q->aborted)
        SDL_CondWait(q->cond, q->mutex);
    const bool aborted = q->aborted != 0;
    SDL_mutexV(q->mutex);
    if (aborted)
        return nullptr;
    // Only a commit moves write_index, so a slot left uncommitted is handed out again by the next
    // call.
    QueuedSubtitle* slot = &q->slots[q->write_index];
    std::memset(slot, 0, sizeof *slot);
    return slot;
}

int subpicture_commit(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    QueuedSubtitle* slot = &q->slots[q->write_index];
    if (q->aborted) {
        SDL_mutexV(q->mutex);
        release_slot(slot);
        return 0;
    }
    q->write_index = (q->write_index + 1) % SUBPICTURE_QUEUE_SIZE;
    ++q->count;
    SDL_mutexV(q->mutex);
    return 1;
}

int expire_subtitles(SubpictureQueue* q, double video_clock)
{
    // The whole decision runs under the lock so that an abort from the closing
    // thread cannot count a subtitle as stale while it is being retired here.
    SDL_mutexP(q->mutex);
    int released = 0;
    if (q->stream_changed) {
        // Nothing of the closed stream is committed after the abort, so the stale
        // ones are the oldest `stale_count` slots.
        const int stale = q->stale_count < q->count ? q->stale_count : q->count;
        for (; released < stale; ++released) {
            release_slot(&q->slots[q->read_index]);
            q->read_index = (q->read_index + 1) % SUBPICTURE_QUEUE_SIZE;
        }
        q->count -= stale;
        q->stale_count = 0;
        q->stream_changed = 0;
    } else if (q->count > 0) {
        const QueuedSubtitle& current = q->slots[q->read_index];
        const QueuedSubtitle* next =
            q->count > 1 ? &q->slots[(q->read_index + 1) % SUBPICTURE_QUEUE_SIZE] : nullptr;
        // A subtitle at pts 10 with an end time of 2000 ms is retired once the clock passes 12.0,
        // or already past 11.5 if the next one starts there.
        if (end_of(current) < video_clock || (next && start_of(*next) < video_clock)) {
            release_slot(&q->slots[q->read_index]);
            q->read_index = (q->read_index + 1) % SUBPICTURE_QUEUE_SIZE;
            --q->count;
            released = 1;
        }
    }
    if (released || !q->count)
        SDL_CondSignal(q->cond);
    SDL_mutexV(q->mutex);
    return released;
}

const QueuedSubtitle* subpicture_current(SubpictureQueue* q)
{
    SDL_mutexP(q->mutex);
    // A pending stream change hides new subtitles too, because read_index may still point at a
    // stale slot until the expiry has run.
    const bool none = q->count == 0 || q->stream_changed;
    SDL_mutexV(q->mutex);
    return none ? nullptr : &q->slots[q->read_index];
}

int blend_due_subtitle(SubpictureQueue* q, double picture_pts, const YuvPlanes* planes,
                       int picture_width, int picture_height)
{
    const QueuedSubtitle* s = subpicture_current(q);
    if (!s || picture_pts < start_of(*s))
        return 0;
    return blend_subtitle(planes, &s->subtitle, picture_width, picture_height);
}
