/*
 * Turns a requested span of time into the parts of the clips it covers, channel by channel. A path
 * is probed here, as one file or as a folder grouped into trips, while the window hands in clips
 * it has read already. For a trip, each clip is placed on the trip's clock, cut to the span, and
 * dropped when nothing of it remains. All results live in one ExportSpan, and the pieces' track
 * pointers lead into its own clips, so they are set last, when that vector is final.
 */
#include "export_span.h"

#include "export_time.h"
#include "trip/clip_scan.h"
#include "trip/trip_group.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Rounds rather than truncates, since a product in floating point can fall just below the whole
// microsecond meant.
int64_t duration_us(const ClipInfo& c)
{
    return int64_t(std::llround(c.duration_s * 1e6));
}

// Adds clip `index` to `channel` when it overlaps [from_us, to_us) of the
// trip's clock; the clip begins at `offset_us` on it.
void add_piece(ExportSpan* span, ExportChannel* channel, size_t index, int64_t offset_us)
{
    const ClipInfo& c = span->clips[index];
    // Moves the span onto the clip's own clock and clamps it to the clip. For a span of 50–70 s
    // and two clips of 60 s starting at 0 and 60 s, the first gives 50–60 s; for the second the
    // span becomes -10–10 s and the piece 0–10 s.
    const int64_t from = std::max<int64_t>(0, span->from_us - offset_us);
    const int64_t to = std::min(duration_us(c), span->to_us - offset_us);
    // A clip that only touches the span is left out: one ending at 60 s gives from = to = 60 s
    // when the span starts there.
    if (to <= from)
        return;
    ExportPiece p;
    p.path = c.path;
    p.from_us = from;
    p.to_us = to;
    // Both lists grow together, so that pieces[i] belongs to clips[i]; point_tracks relies on it.
    channel->pieces.push_back(p);
    channel->clips.push_back(index);
}

// Points each piece at its clip's track (none when the clip has neither
// fixes nor readings).
void point_tracks(ExportSpan* span)
{
    // The pointers lead to elements of span->clips, so that vector must not be resized after this.
    for (ExportChannel& ch : span->channels)
        for (size_t i = 0; i < ch.pieces.size(); ++i) {
            const ClipInfo& c = span->clips[ch.clips[i]];
            ch.pieces[i].track =
                c.track.fixes.empty() && c.track.accel.empty() ? nullptr : &c.track;
        }
}

int resolve_file(const std::string& path, ExportSpan* span)
{
    span->clips.resize(1);
    ClipInfo& c = span->clips[0];
    clip_probe(path.c_str(), &c);
    if (!c.playable) {
        span->error = "cannot read " + path + ": " + c.error;
        return -1;
    }
    const int64_t length = duration_us(c);
    // Without a length there is no end to clamp the span to.
    if (length <= 0) {
        span->error = path + ": its length is not known; it cannot be cut";
        return -1;
    }
    // The span is half-open, so a start equal to the length already covers nothing.
    if (span->from_us >= length) {
        span->error = path + ": the span " + export_format_time(span->from_us) + "–" +
                      export_format_time(span->to_us) + " lies outside the clip (" +
                      export_format_time(length) + " long)";
        return -1;
    }
    // Only the note is made here; add_piece does the shortening, and to_us keeps the value asked
    // for.
    if (span->to_us > length)
        span->note = path + " ends at " + export_format_time(length) + ": the span ends there";
    ExportChannel ch;
    add_piece(span, &ch, 0, 0);
    span->channels.push_back(ch);
    return 0;
}

// Fills the channels of `span` (whose clips are set) from `trip`; `name`
// names the trip in messages.
int trip_pieces(const Trip& trip, const std::string& name, ExportSpan* span)
{
    ExportChannel front, rear;
    front.label = "front";
    rear.label = "rear";
    int64_t trip_end = 0;
    for (const TripClip& tc : trip.clips) {
        const ClipInfo& c = span->clips[tc.clip];
        const int64_t offset = c.start_us - trip.start_us;
        // The trip's end is measured on the front clips alone.
        trip_end = std::max(trip_end, offset + duration_us(c));
        add_piece(span, &front, tc.clip, offset);
        // A negative index means there is no rear clip. A rear clip's offset comes from its own
        // start, which need not equal the front one's.
        if (tc.other >= 0)
            add_piece(span, &rear, size_t(tc.other),
                      span->clips[size_t(tc.other)].start_us - trip.start_us);
    }
    // The front channel decides: a span met only by rear clips is refused too.
    if (front.pieces.empty()) {
        span->error = name + ": the span " + export_format_time(span->from_us) + "–" +
                      export_format_time(span->to_us) + " lies outside its trip (" +
                      export_format_time(trip_end) + " long)";
        return -1;
    }
    if (span->to_us > trip_end)
        span->note =
            name + ": its trip ends at " + export_format_time(trip_end) + ": the span ends there";
    span->channels.push_back(front);
    if (!rear.pieces.empty())
        span->channels.push_back(rear);
    return 0;
}

int resolve_trip(const std::string& dir, ExportSpan* span)
{
    std::vector<std::string> paths;
    const int err = clip_scan_folder(dir.c_str(), &paths);
    if (err < 0 || paths.empty()) {
        span->error = "cannot read " + dir + ": " +
                      (err < 0 ? "the folder cannot be read" : "no video in it");
        return -1;
    }
    span->trip = true;
    span->clips.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        clip_probe(paths[i].c_str(), &span->clips[i]);
    const std::vector<Trip> trips = trip_group(&span->clips);
    if (trips.empty()) {
        span->error = dir + ": none of its clips can be read";
        return -1;
    }
    // The trip holds indexes into span->clips, which must keep its order from here on. Later trips
    // of the folder are not used.
    return trip_pieces(trips[0], dir, span);
}
} // namespace

int export_span_resolve(const std::string& path, int64_t from_us, int64_t to_us, ExportSpan* span)
{
    *span = ExportSpan();
    span->from_us = from_us;
    span->to_us = to_us;
    if (to_us <= from_us) {
        span->error = path + ": the span's end (" + export_format_time(to_us) +
                      ") is not after its start (" + export_format_time(from_us) + ")";
        return -1;
    }
    struct stat st;
    // A path that stat cannot examine is also tried as a file.
    const int ret = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? resolve_trip(path, span)
                                                                        : resolve_file(path, span);
    if (ret < 0)
        return ret;
    point_tracks(span);
    return 0;
}

int export_span_of_trip(std::vector<ClipInfo> clips, const Trip& trip, const std::string& name,
                        int64_t from_us, int64_t to_us, ExportSpan* span)
{
    *span = ExportSpan();
    span->from_us = from_us;
    span->to_us = to_us;
    if (to_us <= from_us) {
        span->error = name + ": the span's end (" + export_format_time(to_us) +
                      ") is not after its start (" + export_format_time(from_us) + ")";
        return -1;
    }
    // trip_pieces indexes the clips unchecked, so both indexes of each pair are tested before the
    // clips are moved.
    for (const TripClip& tc : trip.clips)
        if (tc.clip >= clips.size() || (tc.other >= 0 && size_t(tc.other) >= clips.size())) {
            span->error = name + ": the trip names a clip it was not given";
            return -1;
        }
    span->trip = true;
    span->clips = std::move(clips);
    if (trip_pieces(trip, name, span) != 0)
        return -1;
    point_tracks(span);
    return 0;
}

int64_t export_channel_zero_us(const ExportSpan& span, size_t index)
{
    // With front clips starting at 10:00:00 and rear ones at 10:00:01, the two results differ by 1
    // s, which is how far the channels' clocks lie apart.
    if (!span.trip || index >= span.channels.size() || span.channels[index].clips.empty())
        return 0;
    return span.clips[span.channels[index].clips.front()].start_us;
}
