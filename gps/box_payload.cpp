/*
 * Locates a box by descending through its parents, and reads a box's payload up to a limit.
 * Oversized or truncated boxes are noted on the track, and reading is still attempted.
 */
#include "box_payload.h"

bool box_payload_read(const GpsFile* file, const Mp4Box& box, int64_t max,
                      std::vector<uint8_t>* out, GpsTrack* track)
{
    if (box.truncated)
        gps_issue_add(track, box.offset,
                      "'" + mp4_fourcc_text(box.type) + "' box runs past the end of the file");
    int64_t len = box.size - box.header;
    if (len > max) {
        gps_issue_add(track, box.offset,
                      "'" + mp4_fourcc_text(box.type) + "' box larger than " +
                          std::to_string(max >> 20) + " MB; reading its start");
        len = max;
    }
    // Emptied even when the box has no payload and the result is false.
    out->clear();
    return len > 0 && gps_file_read(file, box.offset + box.header, size_t(len), out);
}

bool box_find_path(const GpsFile* file, const uint32_t* path, size_t depth, Mp4Box* box)
{
    int64_t begin = 0, end = file->size;
    for (size_t i = 0; i < depth; ++i) {
        if (!mp4_box_find(file, begin, end, path[i], box))
            return false;
        // The next search covers only this box's payload, so *box is overwritten at each level and
        // ends as the innermost one.
        begin = box->offset + box->header;
        end = box->offset + box->size;
    }
    return depth > 0;
}
