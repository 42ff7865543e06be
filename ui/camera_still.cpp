/*
 * Composes the pictures of several cameras into one RGB picture and saves it as PNG together with
 * each camera's own. Saving decodes all pictures first, then lays them out, scales them into their
 * cells and mirrors them, and writes the view before the single pictures. A width of 0 marks a
 * camera without a picture throughout.
 */
#include "camera_still.h"

#include <algorithm>

#include "player/channel_compose.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace
{
// Scales `from` into the cell of `to`, mirrored when asked.
void PlaceInto(const StillPicture& from, bool mirrored, const ChannelCell& cell, StillPicture* to)
{
    if (from.width <= 0 || from.height <= 0 || cell.w <= 0 || cell.h <= 0)
        return;
    SwsContext* sws = sws_getContext(from.width, from.height, AV_PIX_FMT_RGB24, cell.w, cell.h,
                                     AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return;
    const uint8_t* src[4] = {from.rgb.data(), nullptr, nullptr, nullptr};
    const int src_stride[4] = {from.width * 3, 0, 0, 0};
    // The cell's first pixel inside the large picture: with a width of 1920, a cell at x 10, y 2
    // starts at byte (2 * 1920 + 10) * 3 = 11550.
    uint8_t* dst[4] = {to->rgb.data() + (size_t(cell.y) * size_t(to->width) + size_t(cell.x)) * 3,
                       nullptr, nullptr, nullptr};
    // The stride is a whole output row, so each scaled row lands below the previous one within the
    // cell.
    const int dst_stride[4] = {to->width * 3, 0, 0, 0};
    sws_scale(sws, src, src_stride, 0, from.height, dst, dst_stride);
    sws_freeContext(sws);
    if (!mirrored)
        return;
    for (int y = 0; y < cell.h; ++y) {
        uint8_t* row = dst[0] + size_t(y) * size_t(to->width) * 3;
        // Whole pixels swap from the edges inwards, their three bytes kept in order; the middle
        // column of an odd width stays.
        for (int a = 0, b = cell.w - 1; a < b; ++a, --b)
            for (int k = 0; k < 3; ++k)
                std::swap(row[a * 3 + k], row[b * 3 + k]);
    }
}

double Aspect(const StillPicture& p)
{
    return p.width > 0 && p.height > 0 ? double(p.width) / p.height : 0;
}
} // namespace

StillPicture ComposeCameras(const std::vector<StillPicture>& pictures,
                            const std::vector<bool>& mirrored, ChannelLayout layout, int corner)
{
    StillPicture out;
    const int count = std::min<int>(int(pictures.size()), kChannelsMax);
    if (count == 0 || pictures[0].width <= 0)
        return out;
    // The main picture keeps its own size; side by side and the grid add room.
    int area_w = pictures[0].width, area_h = pictures[0].height;
    // For a 1920x1080 main picture, three side by side ask for 5760x1080; the grid asks for
    // 3840x1080 with two and 3840x2160 with three.
    if (layout == CHANNEL_LAYOUT_SIDE)
        area_w *= count;
    else if (layout == CHANNEL_LAYOUT_GRID && count > 1)
        area_w *= 2, area_h *= count > 2 ? 2 : 1;
    double aspects[kChannelsMax] = {};
    for (int i = 0; i < count; ++i)
        aspects[i] = Aspect(pictures[size_t(i)]);
    ChannelCell cells[kChannelsMax];
    channel_layout_cells(layout, corner, area_w, area_h, count, aspects, cells, &out.width,
                         &out.height);
    // Allocated only now because the layout call sets the size; the zero fill keeps uncovered
    // parts and missing cameras black.
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    for (int i = 0; i < count; ++i)
        PlaceInto(pictures[size_t(i)], i < int(mirrored.size()) && mirrored[size_t(i)], cells[i],
                  &out);
    return out;
}

bool SaveCameraStills(const std::vector<StillCamera>& cameras, ChannelLayout layout, int corner,
                      const std::string& text, std::string* saved, std::string* error)
{
    if (cameras.empty()) {
        *error = "no picture to save";
        return false;
    }
    std::vector<StillPicture> pictures(cameras.size());
    std::vector<bool> mirrored;
    for (size_t i = 0; i < cameras.size(); ++i) {
        std::string why;
        // Each camera is tried in turn, but only a failure of the first ends the save; for the
        // others the reason is dropped.
        if (!DecodePictureAt(cameras[i].path, cameras[i].pts_us, &pictures[i], &why,
                             cameras[i].stream) &&
            i == 0) {
            *error = why;
            return false;
        }
        mirrored.push_back(cameras[i].mirrored);
    }
    std::string folder;
    if (!StillFolder(&folder, error))
        return false;
    const StillPicture view = ComposeCameras(pictures, mirrored, layout, corner);
    const std::string name = StillFileName(cameras[0].path, cameras[0].pts_us);
    if (!WritePng(folder + "/" + name, WithTextUnder(view, text.empty() ? name : text), saved,
                  error))
        return false;
    // The view is already written, so a failed write here does not change the result.
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (pictures[i].width <= 0)
            continue;
        // "CLIP_00-01-23.456_own.png": apart from the view, which has the main clip's name.
        std::string own = StillFileName(cameras[i].path, cameras[i].pts_us), written, why;
        own.insert(own.size() - 4, "_own");
        WritePng(folder + "/" + own, pictures[i], &written, &why);
    }
    return true;
}
