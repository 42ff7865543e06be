// The display's step that puts the current subtitle onto a picture's overlay.
//
// Integration: show_picture (display.cpp, event-loop thread), after the GPS match
// and once the slot has an overlay, when a subtitle stream is open:
//     if (vs->subtitle_stream)
//         blend_due_subtitle_on_overlay(&vs->subpictures, picture.pts, picture.overlay);
// before the overlay is shown.
#pragma once
#include "subpicture_queue.h"

#include <SDL_video.h>

// When the current subtitle of `q` is due at `picture_pts` (seconds), locks the
// YV12 overlay, blends every rectangle into its pixels (plane 0 Y, plane 2 U,
// plane 1 V) at the overlay's size and unlocks it. Returns the number of
// rectangles blended, 0 when nothing was due, -1 for an overlay that is not YV12
// or cannot be locked. Event-loop thread; takes the queue's lock briefly, never
// together with another.
int blend_due_subtitle_on_overlay(SubpictureQueue* q, double picture_pts, SDL_Overlay* overlay);
