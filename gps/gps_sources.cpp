#include "gps_sources.h"

#include "card_log.h"
#include "freegps_scan.h"
#include "freegps_track.h"
#include "garmin_uuid.h"
#include "gps0_box.h"
#include "gsen_box.h"
#include "insta360_trailer.h"
#include "kenwood_udta.h"
#include "nmea_box.h"
#include "novatek.h"
#include "phone_location.h"
#include "riff_trailer.h"
#include "sidecar.h"
#include "sidecar_gps.h"
#include "track_streams.h"
#include "ts_private.h"
#include "udat_box.h"
#include "ttad_box.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

bool has_format(const GpsSourceInput& in)
{
    return in.format != nullptr;
}
bool has_boxes(const GpsSourceInput& in)
{
    return in.file != nullptr;
}
bool has_format_and_boxes(const GpsSourceInput& in)
{
    return in.format != nullptr && in.file != nullptr;
}
bool always(const GpsSourceInput&)
{
    return true;
}

// A transport stream, or a file the demuxer could not open (a TS cut short
// still has its packets).
bool may_be_transport_stream(const GpsSourceInput& in)
{
    return !in.format ||
           (in.format->iformat && std::strcmp(in.format->iformat->name, "mpegts") == 0);
}

bool read_transport_stream(const GpsSourceInput& in, GpsTrack* found)
{
    GpsFile file;
    if (gps_file_open(&file, in.path) != 0)
        return false;
    const bool fixes = ts_private_read(&file, in.clock->first_us, found);
    gps_file_close(&file);
    return fixes;
}

bool read_tracks(const GpsSourceInput& in, GpsTrack* found)
{
    return track_streams_read(in.path, in.format, found);
}

bool read_novatek_track(const GpsSourceInput& in, GpsTrack* found)
{
    return freegps_track_read(in.format, in.file, found);
}

bool read_novatek(const GpsSourceInput& in, GpsTrack* found)
{
    std::vector<NovatekBlock> blocks;
    const VideoClock& clock = *in.clock;
    auto block_time = [&](const NovatekBlock& b) {
        int64_t t;
        if (video_clock_time_after(clock, b.offset, &t))
            return t;
        return gps_add_sat(clock.first_us, b.index * 1000000);
    };
    if (novatek_read_index(in.file, &blocks, found) && !blocks.empty()) {
        novatek_read_blocks(in.file, blocks, block_time, found);
    } else {
        novatek_scan_mdat(in.file, &blocks);
        freegps_read_scanned(in.file, blocks, block_time, found);
    }
    return !found->fixes.empty();
}

bool read_nmea_box(const GpsSourceInput& in, GpsTrack* found)
{
    return nmea_box_read(in.file, found) && !found->fixes.empty();
}

bool read_gps0(const GpsSourceInput& in, GpsTrack* found)
{
    // The accelerometer box beside it, which may be there without a fix.
    const bool fixes = gps0_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
    gsen_read(in.file, in.clock->first_us, found);
    return fixes;
}

bool read_kenwood(const GpsSourceInput& in, GpsTrack* found)
{
    return kenwood_udta_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_riff_trailer(const GpsSourceInput& in, GpsTrack* found)
{
    return riff_trailer_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_ttad(const GpsSourceInput& in, GpsTrack* found)
{
    return ttad_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_garmin(const GpsSourceInput& in, GpsTrack* found)
{
    return garmin_uuid_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_insta360(const GpsSourceInput& in, GpsTrack* found)
{
    return insta360_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_udat(const GpsSourceInput& in, GpsTrack* found)
{
    return udat_read(in.file, in.clock->first_us, found) && !found->fixes.empty();
}

bool read_sidecar(const GpsSourceInput& in, GpsTrack* found)
{
    std::string sidecar;
    return sidecar_read(in.path, in.clock->first_us, found, &sidecar);
}

bool read_sidecar_gps(const GpsSourceInput& in, GpsTrack* found)
{
    return sidecar_gps_read(in.path, in.clock->first_us, found);
}

bool read_card_log(const GpsSourceInput& in, GpsTrack* found)
{
    return card_log_read(in.path, in.format, in.clock->first_us, found);
}

bool read_phone_location(const GpsSourceInput& in, GpsTrack* found)
{
    return phone_location_read(in.format, in.clock->first_us, found);
}

const GpsSource kSources[] = {
    // name          applies to        read
    {"novatek-track", has_format_and_boxes, read_novatek_track},
    {"ts-private", may_be_transport_stream, read_transport_stream},
    {"track", has_format, read_tracks},
    {"novatek", has_boxes, read_novatek},
    {"nmea-box", has_boxes, read_nmea_box},
    {"gps0", has_boxes, read_gps0},
    {"udat", has_boxes, read_udat},
    {"kenwood-udta", has_boxes, read_kenwood},
    {"riff-trailer", has_boxes, read_riff_trailer},
    {"ttad", has_boxes, read_ttad},
    {"garmin-uuid", has_boxes, read_garmin},
    {"insta360", has_boxes, read_insta360},
    {"sidecar", always, read_sidecar},
    {"sidecar.gps", always, read_sidecar_gps},
    // One log for the whole card, beside the clips or in a folder above.
    {"card-log", always, read_card_log},
    // A fixed place, when nothing gives a track.
    {"location", has_format, read_phone_location},
};

} // namespace

const GpsSource* gps_sources(size_t* count)
{
    *count = sizeof kSources / sizeof kSources[0];
    return kSources;
}
