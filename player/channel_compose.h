// The channels of one playback put together into the picture the display shows:
// the main picture and the secondary channels (channel_source.h) in the layout
// the window chose (channel_plan.h), each scaled into its place, mirrored when
// its camera is, a channel without a picture black with its note.
#pragma once
#include "channel_plan.h"

#include <SDL.h>
#include <string>
#include <vector>

struct VideoState;
struct QueuedPicture;
struct ChannelSet;

// A rectangle of the composed picture, in pixels.
struct ChannelCell {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the channels go. `aspects[i]` is channel i's display aspect (width over
// height; 0 unknown, counted as 16:9), channel 0 the main one; `count` from 1 to
// kChannelsMax. Fills cells[0..count-1] (sizes and places even, inside the
// composed picture) and the composed picture's size, which for the inset
// layout is the main picture's letterbox in the area and for the others the
// whole area (even, at least 2 x 2). The main alone leaves the others' cells
// empty. Pure function.
void channel_layout_cells(ChannelLayout layout, int corner, int area_w, int area_h, int count,
                          const double* aspects, ChannelCell* cells, int* composed_w,
                          int* composed_h);

// The channels of `plan.others` started on their threads; null when the plan
// has none and no camera of its own to mirror (main_key empty). Any thread;
// the caller owns the set (channel_set_close).
ChannelSet* channel_set_open(const ChannelPlan& plan);
// Ends every channel's thread and frees the set. Null is ignored. The owner's
// thread, once nothing draws with it any more.
void channel_set_close(ChannelSet* set);

// Composes `main` (a slot the event loop may read) with the channels' pictures
// of the same moment into the set's own overlay for an area of area_w x
// area_h, and returns it; null when the main picture is to be drawn as it is
// (the main alone, not mirrored) or composing failed. `wait_ms` bounds the
// wait for a channel still decoding up to that moment. Event-loop thread; the
// overlay stays the set's (valid until the next compose or the close).
SDL_Overlay* channel_set_compose(ChannelSet* set, VideoState* vs, const QueuedPicture& main,
                                 int area_w, int area_h, int wait_ms);

// What the set showed last, for a still and for tests: per secondary channel
// the time on its own timeline of its picture (NAN for none) and its note
// ("" for none). Any thread (under the set's lock).
struct ChannelShown {
    double main_t = 0;              // the main picture's time from the file's start
    std::vector<double> picture_t;  // per channel
    std::vector<std::string> notes; // per channel
};
ChannelShown channel_set_shown(ChannelSet* set);
