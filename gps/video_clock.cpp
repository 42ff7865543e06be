/*
 * Builds a table from file offset to picture time out of the demuxer's index, then answers which
 * picture follows a given offset. The first video stream with index entries supplies the whole
 * table, and the lookup relies on its being sorted by offset.
 */
#include "video_clock.h"

#include "gps_fix.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

void video_clock_build(const AVFormatContext* format, VideoClock* clock)
{
    *clock = VideoClock{};
    if (!format)
        return;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* st = format->streams[i];
        // Cover art is also listed as a video stream, but has no place on the time line.
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const int n = avformat_index_get_entries_count(st);
        if (n <= 0)
            continue;
        clock->by_pos.reserve(size_t(n));
        int64_t first = INT64_MAX;
        for (int k = 0; k < n; ++k) {
            const AVIndexEntry* e = avformat_index_get_entry(st, k);
            if (!e || (e->flags & AVINDEX_DISCARD_FRAME))
                continue;
            const int64_t t = av_rescale_q(e->timestamp, st->time_base, AVRational{1, 1000000});
            clock->by_pos.push_back(VideoClock::Sample{e->pos, t});
            first = std::min(first, t);
        }
        // Index time stamps are decode times; with reordered pictures the
        // first shown picture is later by the stream's start offset.
        if (st->start_time != AV_NOPTS_VALUE) {
            const int64_t start =
                av_rescale_q(st->start_time, st->time_base, AVRational{1, 1000000});
            // If the earliest index time is 0 and the stream starts at 80000 us, each sample moves
            // 80000 us later. With no usable entry there is nothing to shift.
            const int64_t shift = first == INT64_MAX ? 0 : gps_sub_sat(start, first);
            for (auto& s : clock->by_pos)
                s.time_us = gps_add_sat(s.time_us, shift);
            first = start;
        }
        clock->first_us = first == INT64_MAX ? 0 : first;
        std::sort(
            clock->by_pos.begin(), clock->by_pos.end(),
            [](const VideoClock::Sample& a, const VideoClock::Sample& b) { return a.pos < b.pos; });
        return;
    }
}

bool video_clock_time_after(const VideoClock& clock, int64_t offset, int64_t* time_us)
{
    const auto& v = clock.by_pos;
    // With pictures at 100 and 500, offset 300 finds the one at 500. Offsets 50 and 500 both fail:
    // one precedes the first picture, the other has none after it.
    auto it =
        std::upper_bound(v.begin(), v.end(), offset,
                         [](int64_t off, const VideoClock::Sample& s) { return off < s.pos; });
    if (it == v.begin() || it == v.end())
        return false;
    *time_us = it->time_us;
    return true;
}
