// Mouse input for a surface drawn into the window's own video area.
#pragma once

// SDL 1.2 does not ask the X server for button presses on a window it was handed
// through SDL_WINDOWID, so clicks in the video area would never reach the event
// loop. Adds button presses and releases, and the pointer's moves, to the
// events SDL's X connection selects on that window (the window side selects
// none there itself; X allows one client). SDL gives a press the place of the
// last move it saw, so it must see every move for the zoom's wheel and drags
// to land where the pointer is.
// Event-loop thread, after every SDL_SetVideoMode, with the surface lock held.
// Does nothing when SDL owns its window or does not run on X11.
void select_embedded_button_input();
