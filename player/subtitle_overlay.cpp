/*
 * Checks that a subtitle is due before locking the overlay, then blends it through plane pointers
 * reordered to Y, U, V.
 */
#include "subtitle_overlay.h"

int blend_due_subtitle_on_overlay(SubpictureQueue* q, double picture_pts, SDL_Overlay* overlay)
{
    if (!overlay || overlay->format != SDL_YV12_OVERLAY || overlay->planes < 3)
        return -1;
    const QueuedSubtitle* s = subpicture_current(q);
    if (!s || picture_pts < s->pts + s->subtitle.start_display_time / 1000.0)
        return 0;
    if (SDL_LockYUVOverlay(overlay) < 0)
        return -1;
    // YV12 stores V before U.
    const YuvPlanes planes = {{overlay->pixels[0], overlay->pixels[2], overlay->pixels[1]},
                              {overlay->pitches[0], overlay->pitches[2], overlay->pitches[1]}};
    // The slot is read here without the queue's lock, which holds only while no expiry runs on
    // another thread.
    const int n = blend_subtitle(&planes, &s->subtitle, overlay->w, overlay->h);
    SDL_UnlockYUVOverlay(overlay);
    return n;
}
