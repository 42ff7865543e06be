// A caption over the picture: a small image (the window's telemetry text, drawn
// by the window) that the display puts into the bottom-left corner of the
// picture each time it draws one, at the caption's own size whatever the zoom.
//
// The window hands a new image over whenever its text changes (and null to take
// it away); the display reads the latest one. Drawn where the display converts
// pictures itself (overlay_draw.h), which it then does also where the X video
// extension would show them.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CaptionImage {
    int width = 0, height = 0;
    // Rows of 32-bit words 0xAARRGGBB, each colour already multiplied by its
    // alpha (the toolkit's ARGB32 image layout), `width` words a row.
    std::vector<uint32_t> pixels;
};

// Replaces the caption (null: none). Any thread; takes the caption's own lock.
// The picture on screen shows it once it is drawn again: a window that wants it
// at once while paused asks for that (player_video_area_changed).
void picture_caption_set(std::shared_ptr<const CaptionImage> image);

// The caption now, or null. Any thread; takes the caption's lock.
std::shared_ptr<const CaptionImage> picture_caption();

// Blends the caption into `surface` (32-bit pixels, locked by the caller) at
// the bottom-left corner of `picture` (the picture's place on it), clipped to
// that place. The caller puts the picture's rectangle on screen afterwards.
// Event-loop thread, under the surface lock.
void blend_picture_caption(SDL_Surface* surface, const SDL_Rect& picture);
