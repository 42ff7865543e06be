/*
 * Tries the video's own sidecar name first, then the shared one, and stops at the first file that
 * yields a reading.
 */
#include "accel_sidecar.h"

#include "accel_3gf.h"
#include "gps_file.h"
#include "sidecar_gps.h"

#include <string>
#include <vector>

namespace
{

constexpr size_t kMaxSidecar = 64 << 20;

} // namespace

bool accel_sidecar_read(const char* video_path, int64_t start_us, GpsTrack* track)
{
    if (!video_path)
        return false;
    for (bool shared : {false, true}) {
        std::string path = sidecar_gps_name(video_path, shared);
        // Keeps size() - 4 from wrapping around; the last four characters are taken to be the
        // extension.
        if (path.size() < 4)
            continue;
        path.replace(path.size() - 4, 4, ".3gf");
        if (path == video_path)
            continue;
        std::vector<uint8_t> data;
        if (gps_file_read_head(path.c_str(), kMaxSidecar, GpsFileHead::First, &data) != 0)
            continue;
        GpsTrack found;
        // Parsed into a separate track, so a file without readings leaves track->accel alone while
        // its issues are still passed on.
        accel_3gf_parse(ByteView{data.data(), data.size()}, 0, start_us, &found);
        gps_issues_append(track, found.issues);
        if (!found.accel.empty()) {
            track->accel = std::move(found.accel);
            return true;
        }
    }
    return false;
}
