/*
 * Finds GPS blocks through the index of a data stream in an opened libavformat file. A stream
 * qualifies when its first index entry points at a "freeGPS " header; its entries then become a
 * block list with matching times for novatek_read_blocks. The search ends at the first stream
 * after which the track holds fixes.
 */
#include "freegps_track.h"

#include "gps_sources.h"

#include "novatek.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

bool starts_like_block(const GpsFile* file, int64_t offset)
{
    std::vector<uint8_t> head;
    return gps_file_read(file, offset, 12, &head) && head.size() == 12 &&
           std::memcmp(head.data() + 4, "freeGPS ", 8) == 0;
}

} // namespace

bool freegps_track_read(const AVFormatContext* format, const GpsFile* file, GpsTrack* track)
{
    for (unsigned s = 0; s < format->nb_streams; ++s) {
        AVStream* st = format->streams[s];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_DATA)
            continue;
        const int count = avformat_index_get_entries_count(st);
        const AVIndexEntry* first = count > 0 ? avformat_index_get_entry(st, 0) : nullptr;
        if (!first || !starts_like_block(file, first->pos))
            continue;
        std::vector<NovatekBlock> blocks;
        std::vector<int64_t> times;
        for (int i = 0; i < count && blocks.size() < kMaxFixes; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (!e || e->size <= 0 || (e->flags & AVINDEX_DISCARD_FRAME))
                continue;
            NovatekBlock b;
            b.offset = e->pos;
            b.size = e->size;
            // Counts the kept blocks, not the index entries: with entry 1 discarded, entry 2 gets
            // index 1. The callback below uses it to look up times, so both vectors must grow
            // together.
            b.index = int64_t(blocks.size());
            blocks.push_back(b);
            times.push_back(av_rescale_q(e->timestamp, st->time_base, AVRational{1, 1000000}));
        }
        novatek_read_blocks(
            file, blocks, [&](const NovatekBlock& b) { return times[size_t(b.index)]; }, track);
        if (!track->fixes.empty())
            return true;
    }
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    return freegps_track_read(in.format, in.file, found);
}
} // namespace

// A const at namespace scope is local to its source file by default; extern makes it visible to
// others.
extern const GpsSource gps_source_novatek_track = {"novatek-track", gps_source_has_format_and_boxes,
                                                   read_source};
