#include "refresh.h"

int refresh_timer_thread(void* playback)
{
    (void)playback;
    while (!engine_stopped)
        SDL_Delay(5);
    return 0;
}
