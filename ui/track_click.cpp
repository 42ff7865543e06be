/*
 * Reads a click's coordinates out of the page's text and finds the fix nearest to a point by
 * measuring each one that has a position, writing the output values only on success.
 */
#include "track_click.h"

#include <cmath>
#include <cstdio>

bool ParseTrackClick(const std::string& text, double* longitude, double* latitude)
{
    if (text.size() > 100)
        return false;
    double lng = 0, lat = 0;
    int used = -1;
    // %n is not counted in the result, so 2 means both numbers were read. The length must match
    // too: "trackClick 1 2" gives used 14, while an added "x" makes the size 15 and fails.
    if (std::sscanf(text.c_str(), "trackClick %lf %lf%n", &lng, &lat, &used) != 2 || used < 0 ||
        static_cast<size_t>(used) != text.size())
        return false;
    // %lf also accepts nan, which passes both range comparisons, hence isfinite.
    if (!std::isfinite(lng) || !std::isfinite(lat) || std::fabs(lng) > 180 || std::fabs(lat) > 90)
        return false;
    *longitude = lng;
    *latitude = lat;
    return true;
}

ptrdiff_t NearestFix(const std::vector<GpsFix>& fixes, double longitude, double latitude,
                     double* metres)
{
    constexpr double kEarthRadiusM = 6371000.0;
    constexpr double kRad = M_PI / 180.0;
    ptrdiff_t best = -1;
    double best_d = 0;
    for (size_t i = 0; i < fixes.size(); ++i) {
        const GpsFix& f = fixes[i];
        if (f.latitude == 0 && f.longitude == 0)
            continue; // no position
        // Equirectangular: exact enough over the few hundred metres a click
        // is off by, and a longitude difference taken the short way round.
        double dlng = std::remainder(f.longitude - longitude, 360.0);
        const double x = dlng * kRad * std::cos((f.latitude + latitude) / 2 * kRad);
        const double y = (f.latitude - latitude) * kRad;
        const double d = std::sqrt(x * x + y * y) * kEarthRadiusM;
        // Strict less-than keeps the earlier of two equally near fixes.
        if (best < 0 || d < best_d) {
            best = static_cast<ptrdiff_t>(i);
            best_d = d;
        }
    }
    if (metres && best >= 0)
        *metres = best_d;
    return best;
}
