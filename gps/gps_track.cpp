#include "gps_track.h"

void gps_track_read(const char* path, AVFormatContext* format, GpsPoint** points,
                    int32_t* count)
{
    (void)path;
    (void)format;
    *points = nullptr;
    *count = 0;
}
