/* Preloaded (LD_PRELOAD) into the program by bench/trip.sh: notes when the
 * trip's track reaches the map page: each script call of the page function
 * showTripTrack, as milliseconds of the real-time clock and the script's
 * length, a line each in the file named by WAYLOOM_BENCH_LOG
 * ("track_ms <ms> <bytes>"; the trip's whole track is the longest). Inert
 * without that variable. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*evaluate_fn)(void*, const char*, long, const char*, const char*, void*, void*,
                            void*);

void webkit_web_view_evaluate_javascript(void* view, const char* script, long length,
                                         const char* world, const char* source_uri,
                                         void* cancellable, void* callback, void* data)
{
    static evaluate_fn real = NULL;
    if (!real) {
        /* The program opens the browser library at run time, after this
         * hook: take the real call from that library itself. */
        void* lib = dlopen("libwebkit2gtk-4.1.so.0", RTLD_LAZY | RTLD_NOLOAD);
        /* POSIX's way to take a function from dlsym (ISO C has no cast
         * from an object pointer to a function pointer). */
        if (lib)
            *(void**)(&real) = dlsym(lib, "webkit_web_view_evaluate_javascript");
    }
    const char* log = getenv("WAYLOOM_BENCH_LOG");
    if (log && script && strstr(script, "\"showTripTrack\"](")) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        FILE* f = fopen(log, "a");
        if (f) {
            fprintf(f, "track_ms %.0f %zu\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6, strlen(script));
            fclose(f);
        }
    }
    if (real)
        real(view, script, length, world, source_uri, cancellable, callback, data);
}
