/*
 * Builds the displayed picture by scaling the channels' pictures into rectangles of one YV12
 * overlay. channel_set_open starts one source per plan entry. For a main picture,
 * channel_set_compose turns its time into each channel's own time, picks the frames, lets
 * channel_layout_cells place them, then scales, mirrors or blackens cell by cell. Picture 0 is the
 * main one and picture i is plan.others[i - 1], in sources, notes and times alike. The overlay and
 * the scalers belong to the composing thread; `shown` is read from others and has its own mutex.
 */
#include "channel_compose.h"

#include "channel_note.h"
#include "channel_source.h"
#include "display.h"
#include "video_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libswscale/swscale.h>
}

struct ChannelSet {
    ChannelPlan plan;
    std::vector<ChannelSource*> sources; // one per plan.others
    SDL_Overlay* composed = nullptr;     // event loop
    // Indexed by picture, not by cell, so a rotation keeps each converter with its source and at
    // most changes its target size.
    SwsContext* scalers[kChannelsMax] = {};
    std::mutex shown_mutex;
    ChannelShown shown; // under shown_mutex
};

namespace
{
constexpr double kDefaultAspect = 16.0 / 9.0;
constexpr double kInsetShare = 0.3;   // an inset's width in parts of the main picture's
constexpr double kMarginShare = 0.02; // its distance from the edges

// Rounds to the nearest integer, then down to even, never below 2: 202.5 gives 203, then 202.
// Chroma has half the luma's resolution, so odd sizes or places would not fall on whole chroma
// samples.
int even(double v)
{
    return std::max(2, int(std::lround(v)) & ~1);
}

// The largest rectangle of `aspect` centred in (x, y, w, h), even.
ChannelCell fit(double aspect, int x, int y, int w, int h)
{
    // Written as a negation so that NaN takes the default too, not just 0 and negatives.
    if (!(aspect > 0))
        aspect = kDefaultAspect;
    // Tries the full width first and falls back to the full height: 4:3 in 1280 x 720 would need
    // 960 rows, so it becomes 960 x 720 at x = 160.
    int cw = w & ~1, ch = even(w / aspect);
    if (ch > h) {
        ch = h & ~1;
        cw = even(h * aspect);
    }
    ChannelCell c;
    c.w = std::max(2, std::min(cw, w & ~1));
    c.h = std::max(2, std::min(ch, h & ~1));
    c.x = (x + (w - c.w) / 2) & ~1;
    c.y = (y + (h - c.h) / 2) & ~1;
    return c;
}

// Display aspect: the stored size times the pixel's own shape, so 720 x 576 with 16:15 pixels
// gives 1.33. A missing ratio counts as square pixels; 0 means unknown.
double frame_aspect(const AVFrame* f)
{
    if (!f || f->width <= 0 || f->height <= 0)
        return 0;
    double sar = f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0
                     ? av_q2d(f->sample_aspect_ratio)
                     : 1.0;
    return double(f->width) / f->height * sar;
}

double picture_aspect(const QueuedPicture& p)
{
    if (p.width <= 0 || p.height <= 0)
        return 0;
    double sar = p.sample_aspect.num > 0 && p.sample_aspect.den > 0 ? av_q2d(p.sample_aspect) : 1.0;
    return double(p.width) / p.height * sar;
}

// The three planes of the composed overlay at a cell: Y, U, V (YV12 keeps V
// before U).
void cell_planes(SDL_Overlay* o, const ChannelCell& c, uint8_t* dst[4], int pitch[4])
{
    // Cell places are even, so halving them for chroma is exact: a cell at (870, 478) starts at
    // chroma (435, 239).
    dst[0] = o->pixels[0] + c.y * o->pitches[0] + c.x;
    dst[1] = o->pixels[2] + (c.y / 2) * o->pitches[2] + c.x / 2;
    dst[2] = o->pixels[1] + (c.y / 2) * o->pitches[1] + c.x / 2;
    dst[3] = nullptr;
    pitch[0] = o->pitches[0];
    pitch[1] = o->pitches[2];
    pitch[2] = o->pitches[1];
    pitch[3] = 0;
}

// Reverses each row in place after the scaling, so the source picture stays untouched.
void mirror_cell(SDL_Overlay* o, const ChannelCell& c)
{
    uint8_t* dst[4];
    int pitch[4];
    cell_planes(o, c, dst, pitch);
    for (int y = 0; y < c.h; ++y)
        std::reverse(dst[0] + y * pitch[0], dst[0] + y * pitch[0] + c.w);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < c.h / 2; ++y)
            std::reverse(dst[p] + y * pitch[p], dst[p] + y * pitch[p] + c.w / 2);
}

void fill_black(SDL_Overlay* o)
{
    std::memset(o->pixels[0], 16, size_t(o->pitches[0]) * size_t(o->h));
    std::memset(o->pixels[1], 128, size_t(o->pitches[1]) * size_t(o->h / 2));
    std::memset(o->pixels[2], 128, size_t(o->pitches[2]) * size_t(o->h / 2));
}

// Scales planes of a picture into a cell of the composed overlay; false when no
// converter can be had.
bool scale_into(SwsContext** scaler, const uint8_t* const src[4], const int src_pitch[4], int src_w,
                int src_h, AVPixelFormat src_format, SDL_Overlay* o, const ChannelCell& c)
{
    *scaler = sws_getCachedContext(*scaler, src_w, src_h, src_format, c.w, c.h, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    // sws_getCachedContext hands back the same converter while sizes and format stay the same, and
    // otherwise frees it and makes a new one. The slot takes the result even on failure, so it
    // never keeps a freed converter.
    if (!*scaler)
        return false;
    uint8_t* dst[4];
    int pitch[4];
    cell_planes(o, c, dst, pitch);
    sws_scale(*scaler, src, src_pitch, 0, src_h, dst, pitch);
    return true;
}

std::string file_label(const ChannelSpec& spec)
{
    if (!spec.label.empty())
        return spec.label;
    const size_t slash = spec.path.rfind('/');
    return slash == std::string::npos ? spec.path : spec.path.substr(slash + 1);
}

// The note without the file's name, for a place too narrow for the whole note.
std::string short_note(ChannelState state, const std::string& reason)
{
    if (state == CHANNEL_STATE_ENDED)
        return "已结束";
    return "无法播放（" + reason + "）";
}

std::string note_text(const ChannelSpec& spec, ChannelState state, const std::string& reason)
{
    return file_label(spec) + "：" + short_note(state, reason);
}

} // namespace

// Inset and main-alone shrink the composed picture to cell 0's letterbox, so cell 0 covers all of
// it; side and grid keep the whole area and centre each picture in an equal share. `aspects` is in
// cell order: the compose passes it already rotated.
void channel_layout_cells(ChannelLayout layout, int corner, int area_w, int area_h, int count,
                          const double* aspects, ChannelCell* cells, int* composed_w,
                          int* composed_h)
{
    area_w = std::max(2, area_w & ~1);
    area_h = std::max(2, area_h & ~1);
    count = std::max(1, std::min(count, kChannelsMax));
    // A zero width is how the compose knows that a cell is not shown.
    for (int i = 0; i < count; ++i)
        cells[i] = ChannelCell{};
    if (count == 1 && layout != CHANNEL_LAYOUT_MAIN)
        layout = CHANNEL_LAYOUT_INSET; // one picture: it alone
    if (layout == CHANNEL_LAYOUT_INSET || layout == CHANNEL_LAYOUT_MAIN) {
        const ChannelCell m = fit(aspects[0], 0, 0, area_w, area_h);
        *composed_w = m.w;
        *composed_h = m.h;
        cells[0] = ChannelCell{0, 0, m.w, m.h};
        if (layout == CHANNEL_LAYOUT_MAIN)
            return;
        // In a 1280 x 720 main picture the margin is 26 and a 16:9 inset 384 x 216; at the bottom
        // right the first lands at (870, 478) and the next, stacked above it, at (870, 236).
        const int margin = even(m.w * kMarginShare);
        const bool right = corner == 0 || corner == 3;
        const bool bottom = corner == 0 || corner == 1;
        int along = margin; // distance from the top or bottom edge
        for (int i = 1; i < count; ++i) {
            const double a = aspects[i] > 0 ? aspects[i] : kDefaultAspect;
            ChannelCell c;
            c.w = even(m.w * kInsetShare);
            c.h = even(c.w / a);
            // A tall picture is bound by height instead, at half the main one: 9:16 at 384 wide
            // would be 682 high, so it becomes 202 x 360.
            if (c.h > m.h / 2) {
                c.h = even(m.h / 2.0);
                c.w = even(c.h * a);
            }
            c.x = right ? m.w - margin - c.w : margin;
            c.y = bottom ? m.h - along - c.h : along;
            c.x = std::max(0, c.x) & ~1;
            c.y = std::max(0, c.y) & ~1;
            along += c.h + margin;
            cells[i] = c;
        }
        return;
    }
    *composed_w = area_w;
    *composed_h = area_h;
    // In the grid, two pictures share a single row, while three take two columns and two rows with
    // the last place empty.
    const int cols = layout == CHANNEL_LAYOUT_SIDE ? count : (count <= 2 ? count : 2);
    const int rows = (count + cols - 1) / cols;
    const int cell_w = area_w / cols, cell_h = area_h / rows;
    for (int i = 0; i < count; ++i) {
        const int col = i % cols, row = i / cols;
        cells[i] = fit(aspects[i], col * cell_w, row * cell_h, cell_w, cell_h);
    }
}

ChannelSet* channel_set_open(const ChannelPlan& plan)
{
    if (plan.others.empty() && plan.main_key.empty())
        return nullptr;
    auto* set = new (std::nothrow) ChannelSet;
    if (!set)
        return nullptr;
    set->plan = plan;
    // An entry may be null; it keeps its place so that indexes still match the plan, and the
    // compose skips it.
    for (const ChannelSpec& spec : plan.others)
        set->sources.push_back(channel_source_open(spec));
    set->shown.picture_t.assign(plan.others.size(), NAN);
    set->shown.notes.assign(plan.others.size(), std::string());
    return set;
}

void channel_set_close(ChannelSet* set)
{
    if (!set)
        return;
    for (ChannelSource* s : set->sources)
        channel_source_close(s);
    if (set->composed)
        SDL_FreeYUVOverlay(set->composed);
    for (SwsContext* s : set->scalers)
        sws_freeContext(s);
    delete set;
}

SDL_Overlay* channel_set_compose(ChannelSet* set, VideoState* vs, const QueuedPicture& main,
                                 int area_w, int area_h, int wait_ms)
{
    if (!set || !main.overlay || !engine.video_surface)
        return nullptr;
    // Read once, because another thread may change it during the compose, and the cells, the
    // clearing and the choice of channels must agree.
    const ChannelLayout layout = channel_layout_get();
    const bool main_mirrored = channel_mirror_get(set->plan.main_key);
    const int count = int(set->sources.size()) + 1;

    // The moment: the main picture's time from its file's start, the channels'
    // own times that much later less how much later each one started.
    double main_start = 0;
    if (vs->demuxer && vs->demuxer->format && vs->demuxer->format->start_time != AV_NOPTS_VALUE)
        main_start = double(vs->demuxer->format->start_time) / AV_TIME_BASE;
    // With a file start of 1.4 and a pts of 11.4 this is 10; a channel with offset_s 0.5 is then
    // asked for 9.5.
    const double main_t = main.pts - main_start;

    std::vector<const AVFrame*> frames(size_t(count), nullptr);
    std::vector<ChannelState> states(size_t(count), CHANNEL_STATE_WAITING);
    std::vector<std::string> notes(static_cast<size_t>(count));
    std::vector<std::string> short_notes(static_cast<size_t>(count));
    std::vector<double> times(size_t(count), NAN);
    double aspects[kChannelsMax] = {picture_aspect(main)};
    // With the main picture alone and unrotated no channel is asked, so nothing waits for pictures
    // that would not be shown.
    const bool others_shown = layout != CHANNEL_LAYOUT_MAIN || channel_rotation_get() % count != 0;
    if (others_shown) {
        // Each channel's wait overlaps the others' decoding, so the budget is shared.
        for (int i = 1; i < count; ++i) {
            ChannelSource* s = set->sources[size_t(i - 1)];
            if (!s)
                continue;
            const double t = main_t - set->plan.others[size_t(i - 1)].offset_s;
            std::string reason;
            states[size_t(i)] =
                channel_source_pick(s, t, wait_ms, &frames[size_t(i)], &times[size_t(i)], &reason);
            // From here on a non-null frame is the sole sign that the channel has a picture to
            // draw.
            if (states[size_t(i)] != CHANNEL_STATE_PICTURE)
                frames[size_t(i)] = nullptr;
            if (states[size_t(i)] == CHANNEL_STATE_FAILED ||
                states[size_t(i)] == CHANNEL_STATE_ENDED) {
                notes[size_t(i)] =
                    note_text(set->plan.others[size_t(i - 1)], states[size_t(i)], reason);
                short_notes[size_t(i)] = short_note(states[size_t(i)], reason);
            }
            // Without a frame this is 0, which the layout counts as 16:9, so the cell still has a
            // shape for its note.
            aspects[i] = frame_aspect(frames[size_t(i)]);
        }
    }

    // Which picture goes into which cell: the one shown large first.
    const int rotation = channel_rotation_get() % count;
    int order[kChannelsMax];
    double cell_aspects[kChannelsMax];
    for (int c = 0; c < count; ++c) {
        // With three channels and rotation 1 the order is 1, 2, 0: the first other goes large and
        // the main picture last.
        order[c] = (c + rotation) % count;
        cell_aspects[c] = aspects[order[c]];
    }
    if ((layout == CHANNEL_LAYOUT_MAIN || count == 1) && rotation == 0 && !main_mirrored)
        return nullptr; // the main picture as it is
    ChannelCell cells[kChannelsMax];
    int cw = 0, ch = 0;
    channel_layout_cells(layout, channel_corner_get(), area_w, area_h, count, cell_aspects, cells,
                         &cw, &ch);
    if (!set->composed || set->composed->w != cw || set->composed->h != ch) {
        if (set->composed)
            SDL_FreeYUVOverlay(set->composed);
        set->composed = SDL_CreateYUVOverlay(cw, ch, SDL_YV12_OVERLAY, engine.video_surface);
        // Luma rows shorter than the composed width could not hold the cells, so such an overlay
        // is refused.
        if (set->composed && set->composed->pitches[0] < cw) {
            SDL_FreeYUVOverlay(set->composed);
            set->composed = nullptr;
        }
    }
    SDL_Overlay* o = set->composed;
    if (!o)
        return nullptr;
    SDL_LockYUVOverlay(o);
    // Side and grid leave bars around the pictures, where a reused overlay still holds what was
    // drawn before. In the other layouts cell 0 covers everything.
    if (layout != CHANNEL_LAYOUT_INSET && layout != CHANNEL_LAYOUT_MAIN)
        fill_black(o);
    // Cell 0 goes first, so the insets are painted over the large picture.
    for (int c = 0; c < count; ++c) {
        const ChannelCell& cell = cells[c];
        const int i = order[c];
        if (cell.w == 0)
            continue; // the main alone: not shown
        bool drawn = false, mirrored = false;
        if (i == 0) {
            SDL_Overlay* m = main.overlay;
            SDL_LockYUVOverlay(m);
            const uint8_t* src[4] = {m->pixels[0], m->pixels[2], m->pixels[1], nullptr};
            const int pitch[4] = {m->pitches[0], m->pitches[2], m->pitches[1], 0};
            drawn =
                scale_into(&set->scalers[0], src, pitch, m->w, m->h, AV_PIX_FMT_YUV420P, o, cell);
            SDL_UnlockYUVOverlay(m);
            mirrored = main_mirrored;
        } else if (const AVFrame* f = frames[size_t(i)]) {
            const ChannelSpec& spec = set->plan.others[size_t(i - 1)];
            drawn = scale_into(&set->scalers[i], f->data, f->linesize, f->width, f->height,
                               AVPixelFormat(f->format), o, cell);
            mirrored = channel_mirror_get(spec.key.empty() ? spec.label : spec.key);
        }
        // Done after the scaling and only for a real picture, so notes are never drawn backwards.
        if (drawn && mirrored) {
            mirror_cell(o, cell);
        } else if (!drawn) {
            // Black for this cell alone: an inset lies over the large picture, which would show
            // through otherwise. The main picture has no note, so if its scaling fails its cell is
            // plain black.
            uint8_t* dst[4];
            int pitch[4];
            cell_planes(o, cell, dst, pitch);
            for (int y = 0; y < cell.h; ++y)
                std::memset(dst[0] + y * pitch[0], 16, size_t(cell.w));
            for (int p = 1; p < 3; ++p)
                for (int y = 0; y < cell.h / 2; ++y)
                    std::memset(dst[p] + y * pitch[p], 128, size_t(cell.w / 2));
            draw_channel_note(o->pixels[0], o->pitches[0], cell.x, cell.y, cell.w, cell.h,
                              notes[size_t(i)], short_notes[size_t(i)]);
        }
    }
    SDL_UnlockYUVOverlay(o);

    // Taken only for the record at the end, so a reader on another thread does not wait for
    // decoding or scaling.
    std::lock_guard<std::mutex> lock(set->shown_mutex);
    set->shown.main_t = main_t;
    for (int i = 1; i < count; ++i) {
        set->shown.picture_t[size_t(i - 1)] = frames[size_t(i)] ? times[size_t(i)] : NAN;
        set->shown.notes[size_t(i - 1)] = notes[size_t(i)];
    }
    return o;
}

ChannelShown channel_set_shown(ChannelSet* set)
{
    std::lock_guard<std::mutex> lock(set->shown_mutex);
    return set->shown;
}
