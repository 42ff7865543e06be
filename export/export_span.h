// What a span of a clip or of a trip is made of: per channel, the clips it
// touches and each clip's part of it.
//
// A FILE's span is on its own clock. A DIR is read as the window reads it
// (trip/: every clip probed once, grouped into trips) and its span is on the
// clock of its first trip: a clip starts at its start less the trip's. The
// front channel comes first, then the rear one where the trip has one.
// Any thread; blocking I/O.
#pragma once
#include "cut.h"
#include "trip/clip_info.h"
#include "trip/trip_group.h"

#include <string>
#include <vector>

struct ExportChannel {
    std::string label;               // "" for a single file, "front" or "rear"
    std::vector<ExportPiece> pieces; // in time order, tracks pointing into ExportSpan::clips
    std::vector<size_t> clips;       // the index in ExportSpan::clips of each piece's clip
};

struct ExportSpan {
    std::vector<ClipInfo> clips; // every clip read (a DIR's whole card)
    std::vector<ExportChannel> channels;
    bool trip = false;
    int64_t from_us = 0, to_us = 0; // as asked, on the span's clock
    std::string note;               // said to the user, e.g. where the span was shortened
    std::string error;              // one line naming the file, when it cannot be cut
};

// Reads `path` (a video file or a dash cam's folder) and fills *span for
// [from_us, to_us). A span reaching past the end is shortened (and `note`
// says so); one that does not overlap the clip or trip at all, or that is
// empty, is an error. Returns 0, or -1 with span->error. The pieces' track
// pointers stay valid as long as *span is neither moved nor changed.
int export_span_resolve(const std::string& path, int64_t from_us, int64_t to_us, ExportSpan* span);

// The same for `trip` of `clips` (as trip_group made it, which the window
// has read already): the span is on the trip's clock (a clip starts at its
// start less the trip's). `name` names the trip in messages. The clips are
// moved into *span.
int export_span_of_trip(std::vector<ClipInfo> clips, const Trip& trip, const std::string& name,
                        int64_t from_us, int64_t to_us, ExportSpan* span);

// Where the clock of channel `index`'s first clip starts on a clock common
// to the channels (the clips' own starts as trip/ grouped them; 0 for a
// single file). Pure.
int64_t export_channel_zero_us(const ExportSpan& span, size_t index);
