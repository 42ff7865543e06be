// A mutex and the condition waited on under it, made and freed together.
#pragma once
#include <SDL_mutex.h>

// Creates both. 0, or -1 when SDL cannot make one of them; both are then null.
// Any thread, before the pair is shared.
inline int lock_pair_create(SDL_mutex** mutex, SDL_cond** cond)
{
    *mutex = SDL_CreateMutex();
    *cond = SDL_CreateCond();
    if (*mutex && *cond)
        return 0;
    if (*mutex)
        SDL_DestroyMutex(*mutex);
    if (*cond)
        SDL_DestroyCond(*cond);
    *mutex = nullptr;
    *cond = nullptr;
    return -1;
}

// Frees whichever of the two exists and sets both to null. No other thread may
// use them any more.
inline void lock_pair_destroy(SDL_mutex** mutex, SDL_cond** cond)
{
    if (*mutex)
        SDL_DestroyMutex(*mutex);
    if (*cond)
        SDL_DestroyCond(*cond);
    *mutex = nullptr;
    *cond = nullptr;
}
