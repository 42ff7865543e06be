// The other cameras of the clip that plays: what the window asks the engine to
// show beside the main picture, and how (the layout, the inset's corner, the
// mirrored pictures).
//
// The window sets the plan before player_start; each playback takes a copy of it
// when it opens (playback_open), so a plan set later belongs to the next
// playback. The layout, the corner and the mirror flags are atomic words that
// the window may change at any time; the display reads them for every picture.
#pragma once
#include <atomic>
#include <string>
#include <vector>

// How the channels share the video area.
enum ChannelLayout : int {
    CHANNEL_LAYOUT_INSET = 0, // the main picture large, the others small in a corner
    CHANNEL_LAYOUT_SIDE = 1,  // all in one row, each as large as the row allows
    CHANNEL_LAYOUT_GRID = 2,  // two columns, two rows (three or four channels)
    CHANNEL_LAYOUT_MAIN = 3,  // the main picture alone
};
constexpr int kChannelLayoutCount = 4;

// The corner of the first inset: 0 bottom right, 1 bottom left, 2 top left,
// 3 top right (the order `U` goes round in).
constexpr int kInsetCorners = 4;

// At most this many channels, the main one included.
constexpr int kChannelsMax = 4;

// One channel besides the main picture.
struct ChannelSpec {
    std::string path;    // UTF-8; the main file itself for another stream of it
    int stream = -1;     // the file's stream number of the video; -1 its best video stream
    double offset_s = 0; // how much later than the main clip it starts, seconds
    std::string label;   // what its note calls it ("R", "后"); empty: its file name
    std::string key;     // the camera it belongs to (its mirror flag's name); empty: label
};

struct ChannelPlan {
    // The main picture's own camera (its mirror flag); empty for none.
    std::string main_key;
    // The file's stream number of the main picture (the `vst` setting the
    // playback opens with); -1 its best video stream.
    int main_stream = -1;
    std::vector<ChannelSpec> others; // at most kChannelsMax - 1
};

// Replaces the plan for the next playbacks (empty `others`: the main picture
// alone, as without channels) and sets the `vst` setting to its main_stream.
// Window thread, while no playback runs.
void channel_plan_set(const ChannelPlan& plan);
// A copy of the plan. Any thread (the playback's open).
ChannelPlan channel_plan_get();

// The layout and the inset corner, clamped into range. Any thread.
void channel_layout_set(ChannelLayout layout);
ChannelLayout channel_layout_get();
void channel_corner_set(int corner);
int channel_corner_get();

// Which of the channels is shown large: 0 the playback's own picture, k the
// k-th of the plan's others (the rest follow in their order). For the video
// streams of one file, whose sound is shared: `c` goes round them without a
// new playback. Taken modulo the channel count. Any thread.
void channel_rotation_set(int rotation);
int channel_rotation_get();

// Whether the pictures of the camera named `key` are shown mirrored left to
// right (the file is never changed). Any thread; takes the plan's lock.
void channel_mirror_set(const std::string& key, bool mirrored);
bool channel_mirror_get(const std::string& key);
