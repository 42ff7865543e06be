#include "gps_sources.h"

// The rows, each defined in its parser's file.
extern const GpsSource gps_source_novatek_track, gps_source_ts_private, gps_source_track,
    gps_source_novatek, gps_source_nmea_box, gps_source_gps0, gps_source_udat,
    gps_source_kenwood_udta, gps_source_riff_trailer, gps_source_ttad, gps_source_garmin_uuid,
    gps_source_insta360, gps_source_sidecar, gps_source_sidecar_gps, gps_source_card_log,
    gps_source_location;

namespace
{

const GpsSource* const kSources[] = {
    &gps_source_novatek_track, // freegps blocks as the samples of a track
    &gps_source_ts_private,    // a transport stream's GPS PIDs
    &gps_source_track,         // a track the demuxer sees (text, GPMF, camm, NMEA data)
    &gps_source_novatek,       &gps_source_nmea_box,     &gps_source_gps0,
    &gps_source_udat,          &gps_source_kenwood_udta, &gps_source_riff_trailer,
    &gps_source_ttad,          &gps_source_garmin_uuid,  &gps_source_insta360,
    &gps_source_sidecar,       &gps_source_sidecar_gps,
    &gps_source_card_log, // one log for the whole card, beside the clips or in a folder above
    &gps_source_location, // a fixed place, when nothing gives a track
};

} // namespace

const GpsSource* const* gps_sources(size_t* count)
{
    *count = sizeof kSources / sizeof kSources[0];
    return kSources;
}
