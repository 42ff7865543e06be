#include "accel_sidecar.h"

#include "accel_3gf.h"
#include "gps_file.h"
#include "sidecar_gps.h"

#include <string>
#include <vector>

namespace
{

constexpr int64_t kMaxSidecar = 64 << 20;

} // namespace

bool accel_sidecar_read(const char* video_path, int64_t start_us, GpsTrack* track)
{
    if (!video_path)
        return false;
    for (bool shared : {false, true}) {
        std::string path = sidecar_gps_name(video_path, shared);
        if (path.size() < 4)
            continue;
        path.replace(path.size() - 4, 4, ".3gf");
        if (path == video_path)
            continue;
        GpsFile file;
        if (gps_file_open(&file, path.c_str()) != 0)
            continue;
        std::vector<uint8_t> data;
        const int64_t want = file.size < kMaxSidecar ? file.size : kMaxSidecar;
        if (want > 0)
            gps_file_read(&file, 0, size_t(want), &data);
        gps_file_close(&file);
        GpsTrack found;
        accel_3gf_parse(ByteView{data.data(), data.size()}, 0, start_us, &found);
        gps_issues_append(track, found.issues);
        if (!found.accel.empty()) {
            track->accel = std::move(found.accel);
            return true;
        }
    }
    return false;
}
