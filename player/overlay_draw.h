// Drawing a picture's YV12 overlay onto the SDL surface where SDL would convert it
// in software: the conversion and scaling to the surface's RGB are done with the
// library's converter (vectorised), which costs a fraction of SDL's own C loop.
#pragma once
#include <SDL.h>

#include "picture_zoom.h"

struct VideoState;

// Converts the `source` part of `overlay` (its pixels, on even coordinates: the
// digital zoom's crop, or the whole overlay) into `rect` of `surface`, blends the
// picture's caption over it (picture_caption.h) and puts that rectangle on screen.
// false, with nothing drawn, when SDL shows the overlay itself without converting
// it (the X video extension) and neither a zoom nor a caption asks for this path,
// or the surface has a format this path does not know:
// the caller then uses SDL_DisplayYUVOverlay. Event-loop thread, under the surface
// lock; uses and keeps the playback's display_scaler.
bool draw_overlay_converted(VideoState* vs, SDL_Surface* surface, SDL_Overlay* overlay,
                            const SDL_Rect& rect, const SourceRect& source);
