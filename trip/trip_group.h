// Groups clips into trips: a drive the camera cut into many files.
//
// Each clip's start comes from its most trusted source (GPS, container,
// file name, file time). Sources disagree by a constant when a camera writes
// local time: the median difference between the most trusted source of the
// set and each other source, over the clips that have both, moves the other
// source onto the same scale before clips are compared. The next clip of a
// trip starts at most kTripMaxGapUs after the previous one ends. Clips of the
// same moment whose names carry front, rear and cabin channel marks are the
// channels of one clip. Pure functions, any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "clip_info.h"

constexpr int64_t kTripMaxGapUs = 5 * 1000000;
// Front and rear files of one moment may begin a little apart.
constexpr int64_t kChannelPairUs = 2 * 1000000;

struct TripClip {
    size_t clip = 0; // index of the clip (its front channel when it has more)
    int other = -1;  // index of its second channel (the rear), or -1
    // Every playable channel of the moment, `clip` first, then rear and cabin
    // in that order.
    std::vector<size_t> channels;
    // The channels of the moment that cannot be played (the window shows
    // their place black, with the reason).
    std::vector<size_t> unplayable;
};

struct Trip {
    std::vector<TripClip> clips; // in time order
    int64_t start_us = 0;        // the first clip's start
};

// Fills start_source and start_us of every clip, then groups the clips into
// trips in time order. Clips with no start at all follow, one trip each, in
// the order given. Unplayable clips take part in the timing (a trip goes on
// across one) but are left out of the trips.
std::vector<Trip> trip_group(std::vector<ClipInfo>* clips);
