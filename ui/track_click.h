// A click on the map's whole track, as the page posts it ("trackClick LNG
// LAT"), and the fix of a track nearest to it, whose moment the window seeks.
// Plain functions; any thread.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "gps/gps_fix.h"

// Reads "trackClick LNG LAT" (degrees, longitude first, within range); false
// for any other text, so a page can send nothing else through it.
bool ParseTrackClick(const std::string& text, double* longitude, double* latitude);

// The index of the fix of `fixes` nearest (on the ground) to the point, -1
// when none has a position; *metres its distance when given.
ptrdiff_t NearestFix(const std::vector<GpsFix>& fixes, double longitude, double latitude,
                     double* metres = nullptr);
