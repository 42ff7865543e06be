#include "gps_fuzz_one.h"

#include "gpmf.h"
#include "gps_track.h"
#include "nmea.h"
#include "nmea_box.h"
#include "novatek.h"
#include "sidecar.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Whole-file layouts read through a file descriptor, as they are at open.
void fuzz_file(const uint8_t* data, size_t size)
{
    static int fd = memfd_create("gps_fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != ssize_t(size)))
        return;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    GpsTrack track;
    gps_track_collect(path.c_str(), nullptr, &track);
}

}  // namespace

int gps_fuzz_one(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t which = data[0] % 8;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    // Copy so that the parsers see exactly n bytes (ASan flags any over-read).
    std::vector<uint8_t> buf(p, p + n);
    const char* text = reinterpret_cast<const char*>(buf.data());
    GpsTrack track;
    switch (which) {
    case 0: {
        std::vector<NmeaFix> fixes;
        nmea_parse_text(text, n, 1, &fixes, &track);
        break;
    }
    case 1: {
        NovatekRecord rec;
        const char* error = nullptr;
        novatek_parse_block(ByteView{buf.data(), n}, &rec, &error);
        break;
    }
    case 2: {
        std::vector<GpmfSample> samples;
        const char* error = nullptr;
        size_t at = 0;
        gpmf_parse_payload(ByteView{buf.data(), n}, &samples, &error, &at);
        break;
    }
    case 3:
        nmea_box_parse(buf.data(), n, 0, &track);
        break;
    case 4:
        sidecar_parse_gpx(text, n, 0, &track);
        break;
    case 5:
        sidecar_parse_srt(text, n, &track);
        break;
    case 6:
        sidecar_parse_nmea(text, n, 0, &track);
        break;
    default:
        fuzz_file(buf.data(), n);
        break;
    }
    return 0;
}
