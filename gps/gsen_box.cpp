/*
 * Finds a file's top-level gsen box, loads its payload under a size cap and cuts it into
 * accelerometer records whose times come from their index alone.
 */
#include "gsen_box.h"

#include "accel_series.h"
#include "box_payload.h"
#include "mp4_box.h"

#include <vector>

namespace
{

constexpr int64_t kMaxRead = 16 << 20;

} // namespace

void gsen_parse(ByteView v, int64_t base, int64_t start_us, GpsTrack* track)
{
    int64_t i = 0;
    for (size_t pos = 0; pos + 3 <= v.size; pos += 3, ++i) {
        const int8_t* r = reinterpret_cast<const int8_t*>(v.data + pos);
        // A raw 16 reads as 1 g, and record 7 falls 1.4 s after start_us. A refused record is
        // skipped and still counts in i; only a full track ends the loop.
        if (!gps_accel_add(track, base + int64_t(pos), gps_add_sat(start_us, i * kGsenStepUs),
                           r[0] / 16.0, r[1] / 16.0, r[2] / 16.0) &&
            track->accel.size() >= kMaxAccelSamples)
            return;
    }
}

bool gsen_read(const GpsFile* file, int64_t start_us, GpsTrack* track)
{
    const size_t before = track->accel.size();
    Mp4Box box;
    if (!mp4_box_find(file, 0, file->size, mp4_fourcc("gsen"), &box))
        return false;
    std::vector<uint8_t> payload;
    if (!box_payload_read(file, box, kMaxRead, &payload, track))
        return track->accel.size() > before;
    gsen_parse(ByteView{payload.data(), payload.size()}, box.offset + box.header, start_us, track);
    return track->accel.size() > before;
}
