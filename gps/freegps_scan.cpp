/*
 * Reads the scanned blocks one after another, decodes them and adds their fixes and accelerometer
 * readings to the track. A single FreeGpsScanState lives through the whole list, so records
 * repeated from an earlier ring-buffer block are skipped. A block that cannot be read or decoded
 * adds an issue and the loop goes on, until the track holds kMaxFixes.
 */
#include "freegps_scan.h"

#include "freegps_records.h"

namespace
{

constexpr int64_t kMaxBlockRead = 64 * 1024;

} // namespace

void freegps_read_scanned(const GpsFile* file, const std::vector<NovatekBlock>& blocks,
                          const std::function<int64_t(const NovatekBlock&)>& block_time_us,
                          GpsTrack* track)
{
    FreeGpsScanState state;
    std::vector<uint8_t> buf;
    std::vector<NovatekRecord> records;
    for (const NovatekBlock& b : blocks) {
        const size_t want = size_t(b.size < kMaxBlockRead ? b.size : kMaxBlockRead);
        if (!gps_file_read(file, b.offset, want, &buf) || buf.size() < want) {
            gps_issue_add(track, b.offset, "GPS block cut off by the end of the file");
            continue;
        }
        records.clear();
        const char* error = nullptr;
        if (!freegps_decode_scanned(ByteView{buf.data(), buf.size()}, &state, &records, &error) &&
            error)
            gps_issue_add(track, b.offset, error);
        const int64_t t0 = block_time_us(b);
        for (const NovatekRecord& r : records) {
            GpsSample fix = freegps_record_fix(r, t0);
            const NovatekRecord& first = records.front();
            // A record 2 s after the block's first gets t0 + 2000000. One that is not later keeps
            // t0, so no fix lands before its block.
            if (r.has_utc && first.has_utc && r.utc_us > first.utc_us)
                fix.time_us = gps_add_sat(t0, gps_sub_sat(r.utc_us, first.utc_us));
            gps_fix_add(track, fix);
            if (r.has_accel)
                gps_accel_add(track, b.offset, fix.time_us, r.accel_g[0], r.accel_g[1],
                              r.accel_g[2]);
        }
        if (track->fixes.size() >= kMaxFixes)
            return;
    }
}
