/*
 * Widens the X event selection on the window SDL was handed, so that clicks and pointer moves
 * reach SDL's queue.
 */
#include "embedded_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

void select_embedded_button_input()
{
    if (!std::getenv("SDL_WINDOWID"))
        return;
    SDL_SysWMinfo info;
    // SDL_GetWMInfo checks this version field, so it is filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    info.info.x11.lock_func();
    XWindowAttributes attributes;
    // XSelectInput replaces this client's mask, so the new bits are added to the current one.
    if (XGetWindowAttributes(display, window, &attributes))
        XSelectInput(display, window,
                     attributes.your_event_mask | ButtonPressMask | ButtonReleaseMask |
                         PointerMotionMask);
    XFlush(display);
    info.info.x11.unlock_func();
}
