/*
 * Collects readings in GpsTrack::accel, orders them and hands them out as a C array. Both ways of
 * adding end in gps_accel_add, so the range check and the limit on the count hold for either unit.
 */
#include "accel_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

bool axis_ok(double g)
{
    // Exactly 16 g still passes, with either sign.
    return std::isfinite(g) && std::fabs(g) <= kMaxAccelG;
}

} // namespace

bool gps_accel_add(GpsTrack* track, int64_t offset, int64_t time_us, double x_g, double y_g,
                   double z_g)
{
    // Checked before the limit, so bad readings are still reported when the list is full.
    if (!axis_ok(x_g) || !axis_ok(y_g) || !axis_ok(z_g)) {
        gps_issue_add(track, offset, "accelerometer reading beyond 16 g dropped");
        return false;
    }
    if (track->accel.size() >= kMaxAccelSamples)
        return false;
    track->accel.push_back(AccelSample{double(time_us) / 1e6, float(x_g), float(y_g), float(z_g)});
    return true;
}

bool gps_accel_add_mps2(GpsTrack* track, int64_t offset, int64_t time_us, double x, double y,
                        double z)
{
    // For example, 19.6133 m/s² becomes 2 g, and the limit is applied to that result.
    return gps_accel_add(track, offset, time_us, x / kStandardGravity, y / kStandardGravity,
                         z / kStandardGravity);
}

void gps_accel_sort(std::vector<AccelSample>* samples)
{
    // Readings with equal times keep the order in which they were added.
    std::stable_sort(
        samples->begin(), samples->end(),
        [](const AccelSample& a, const AccelSample& b) { return a.time_s < b.time_s; });
}

void gps_accel_copy(const std::vector<AccelSample>& samples, AccelSample** out, int32_t* count)
{
    *out = nullptr;
    *count = 0;
    if (samples.empty())
        return;
    // malloc matches the caller's free(), and a byte copy is enough for a plain record. A list
    // within kMaxAccelSamples (16,777,216) also fits the int32_t count.
    auto* copy = static_cast<AccelSample*>(std::malloc(samples.size() * sizeof(AccelSample)));
    if (!copy)
        return;
    std::memcpy(copy, samples.data(), samples.size() * sizeof(AccelSample));
    *out = copy;
    *count = static_cast<int32_t>(samples.size());
}
