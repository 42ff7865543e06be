/*
 * Draws the sound being played into a rectangle, either as one wave band per channel or as a
 * spectrum that advances by columns. Work goes in two steps: the capture picks a start position in
 * the ring of output samples and copies a window from there into the state, then the drawing reads
 * that copy alone. A caller therefore has to keep the ring's writer out only during the capture.
 * Between calls the state also keeps the last start, the spectrum column and the transform with
 * its buffer, until the release frees what was allocated. Pixels go out through the function
 * pointers of a target, so the same drawing code serves an SDL surface and a plain pixel array.
 */
#include "visualisation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/mem.h>
}

namespace
{

// The remainder in C++ takes the sign of the dividend, so negative positions need the size added:
// wrap(-3, 10) gives 7.
int wrap(int64_t index, int size)
{
    const int64_t r = index % size;
    return int(r < 0 ? r + size : r);
}

bool usable(const AudioRingView* ring, const VisualArea* area)
{
    return ring && ring->ring && ring->ring_size > 0 && ring->channels > 0 &&
           ring->channels <= ring->ring_size && area && area->width > 0 && area->height > 0 &&
           (area->mode == VISUAL_WAVES || area->mode == VISUAL_SPECTRUM);
}

// Sample frames drawn per call: one per column, or one transform length.
int span_of(const VisualArea* area)
{
    return area->mode == VISUAL_WAVES ? area->width
                                      : 2 * (1 << (visual_spectrum_bits(area->height) - 1));
}

// Waves only: the strongest falling zero crossing within 1000 samples before
// `start`, so that successive frames line up.
int trigger_start(const AudioRingView* ring, int start)
{
    // Only moves back from `start`, so the window never gets closer to the write position than the
    // caller chose. The sign change is looked for between frames 4 and 5 after the candidate, and
    // the drop from frame 0 to frame 9 measures its strength. On equal scores the candidate
    // nearest `start` wins; with no sign change, as in silence, `start` itself is returned.
    const int n = ring->ring_size, nch = ring->channels;
    const int16_t* s = ring->ring;
    int best = INT_MIN, chosen = -1;
    for (int i = 0; i < 1000; i += nch) {
        const int idx = wrap(int64_t(start) - i, n);
        const int s0 = s[idx];
        const int s4 = s[wrap(int64_t(idx) + 4 * nch, n)];
        const int s5 = s[wrap(int64_t(idx) + 5 * nch, n)];
        const int s9 = s[wrap(int64_t(idx) + 9 * nch, n)];
        const int score = s0 - s9;
        if (best < score && (s4 ^ s5) < 0) {
            best = score;
            chosen = idx;
        }
    }
    return chosen >= 0 ? chosen : start;
}

// Keeps the transform and its buffer while the size stays the same and rebuilds both when it
// changes. On failure the state is left empty with spectrum_bits 0, so the next call tries again.
bool ensure_spectrum(AudioVisualState* st, int bits)
{
    if (bits == st->spectrum_bits && st->spectrum_transform && st->spectrum_data)
        return true;
    if (st->spectrum_transform)
        av_rdft_end(st->spectrum_transform);
    av_freep(&st->spectrum_data);
    st->spectrum_transform = nullptr;
    st->spectrum_bits = 0;
    // av_rdft_init refuses sizes it has no tables for (below 16 or above 65536).
    RDFTContext* t = av_rdft_init(bits, DFT_R2C);
    const size_t frequencies = size_t(1) << (bits - 1);
    // Room for two channels of 2 * frequencies floats each: with 9 bits that is 256 frequencies
    // and 1024 floats.
    auto* data = static_cast<float*>(av_malloc(4 * frequencies * sizeof(float)));
    if (!t || !data) {
        if (t)
            av_rdft_end(t);
        av_free(data);
        return false;
    }
    st->spectrum_transform = t;
    st->spectrum_data = data;
    st->spectrum_bits = bits;
    return true;
}

void draw_waves(const AudioVisualState* st, const VisualArea* a, const VisualTarget* t)
{
    const int nch = st->sample_channels;
    const uint32_t black = t->map_rgb(t->context, 0, 0, 0);
    const uint32_t white = t->map_rgb(t->context, 255, 255, 255);
    const uint32_t blue = t->map_rgb(t->context, 0, 0, 255);
    t->fill_rect(t->context, a->left, a->top, a->width, a->height, black);
    const int h = a->height / nch;
    // A full-scale sample reaches 45% of the band to either side of its middle, so neighbouring
    // bands don't touch. With 480 rows and two channels h is 240 and h2 is 108; a sample of 16384
    // gives a bar of 54 rows downwards, and negative samples go up.
    const int h2 = (h * 9) / 20;
    for (int ch = 0; ch < nch; ++ch) {
        const int y1 = a->top + ch * h + h / 2;
        for (int x = 0; x < a->width; ++x) {
            const int y = (st->samples[x * nch + ch] * h2) >> 15;
            if (y < 0)
                t->fill_rect(t->context, a->left + x, y1 + y, 1, -y, white);
            else if (y > 0)
                t->fill_rect(t->context, a->left + x, y1, 1, y, white);
        }
    }
    for (int ch = 1; ch < nch; ++ch)
        t->fill_rect(t->context, a->left, a->top + ch * h, a->width, 1, blue);
    if (t->update_rect)
        t->update_rect(t->context, a->left, a->top, a->width, a->height);
}

// Paints a single column per call and leaves the others as they are, so the picture builds up over
// successive calls. Returns -1 when no transform of the needed size can be had.
int draw_spectrum(AudioVisualState* st, const VisualArea* a, const VisualTarget* t)
{
    const int bits = visual_spectrum_bits(a->height);
    if (!ensure_spectrum(st, bits))
        return -1;
    const int f = 1 << (bits - 1);
    const int nch = st->sample_channels;
    const int shown = std::min(nch, 2);
    for (int ch = 0; ch < shown; ++ch) {
        float* data = st->spectrum_data + 2 * f * ch;
        for (int x = 0; x < 2 * f; ++x) {
            // A parabolic window: 0 at the first sample, 1 in the middle, which softens the cut
            // edges that would otherwise smear over the frequencies.
            const double w = double(x - f) / f;
            data[x] = float(st->samples[x * nch + ch] * (1.0 - w * w));
        }
        av_rdft_calc(st->spectrum_transform, data);
    }
    const float gain = 1.0f / std::sqrt(float(f));
    // Brightness is the square root of the scaled magnitude, which lifts quiet frequencies, capped
    // to fit a byte. With f 256 the gain is 1/16, so a magnitude of 160000 gives 100.
    auto level = [&](const float* data, int bin) {
        const float re = data[2 * bin], im = data[2 * bin + 1];
        const float m = std::sqrt(re * re + im * im);
        return std::min(int(std::sqrt(double(m * gain))), 255);
    };
    // An area made narrower since the last column starts again at its left edge.
    if (st->spectrum_column >= a->left + a->width || st->spectrum_column < a->left)
        st->spectrum_column = a->left;
    const int column = st->spectrum_column;
    for (int y = 0; y < a->height; ++y) {
        const int r = level(st->spectrum_data, y);
        // Two channels show as red and green with their mean in blue; a single channel comes out
        // grey.
        const int g = shown == 2 ? level(st->spectrum_data + 2 * f, y) : r;
        const uint32_t colour =
            t->map_rgb(t->context, uint8_t(r), uint8_t(g), uint8_t((r + g) / 2));
        // Low frequencies are at the bottom: bin 0 lands on the area's last row.
        t->fill_rect(t->context, column, a->top + a->height - 1 - y, 1, 1, colour);
    }
    if (t->update_rect)
        t->update_rect(t->context, column, a->top, 1, a->height);
    // While paused the same column is painted again instead of filling the area with copies of one
    // moment.
    if (!a->paused)
        ++st->spectrum_column;
    if (st->spectrum_column >= a->width)
        st->spectrum_column = a->left;
    return 0;
}

} // namespace

int visual_spectrum_bits(int height)
{
    // The smallest k with 2^k at least twice the height, so that the 2^(k-1) frequencies cover
    // every row: height 240 gives 9, hence 256 frequencies.
    int k = 1;
    while (k < 30 && (int64_t(1) << k) < 2 * int64_t(height))
        ++k;
    return k;
}

int visual_draw_start(const AudioRingView* ring, const VisualArea* area)
{
    if (!usable(ring, area))
        return -1;
    const int nch = ring->channels;
    const int span = span_of(area);
    // Counted in frames of 16-bit samples: the sound still unplayed at the last callback, less
    // what has played since. For 8192 bytes in stereo, 10 ms ago at 48000 Hz, that is 2048 - 480 =
    // 1568.
    int64_t delay = ring->unplayed_bytes / (2 * nch);
    if (ring->callback_time_us)
        delay -= (ring->now_us - ring->callback_time_us) * ring->sample_rate / 1000000;
    delay += 2 * int64_t(span);
    // At least one whole window behind the write position, or the copy would run past the newest
    // sample into the oldest ones.
    if (delay < span)
        delay = span;
    int start = wrap(int64_t(ring->write_index) - delay * nch, ring->ring_size);
    if (area->mode == VISUAL_WAVES)
        start = trigger_start(ring, start);
    return start;
}

int visual_capture(AudioVisualState* state, const AudioRingView* ring, const VisualArea* area)
{
    if (!usable(ring, area))
        return -1;
    // A paused picture reuses the last start, so redrawing it shows the same stretch of sound.
    int start = state->last_draw_start;
    if (!area->paused) {
        start = visual_draw_start(ring, area);
        state->last_draw_start = start;
    }
    start = wrap(start, ring->ring_size);
    const int frames = span_of(area);
    const int64_t needed = int64_t(frames) * ring->channels;
    if (needed > INT_MAX / int64_t(sizeof(int16_t)))
        return -1;
    if (needed > state->sample_capacity) {
        auto* grown =
            static_cast<int16_t*>(av_realloc(state->samples, size_t(needed) * sizeof(int16_t)));
        // The old buffer and its capacity stay valid when growing fails, which is why the state is
        // changed only afterwards.
        if (!grown)
            return -1;
        state->samples = grown;
        state->sample_capacity = int(needed);
    }
    // Copied in at most two pieces: up to the end of the ring, then from its start.
    int from = start;
    for (int64_t done = 0; done < needed;) {
        const int64_t piece = std::min<int64_t>(needed - done, ring->ring_size - from);
        std::memcpy(state->samples + done, ring->ring + from, size_t(piece) * sizeof(int16_t));
        done += piece;
        from = 0;
    }
    state->sample_frames = frames;
    state->sample_channels = ring->channels;
    return 0;
}

// Needs an earlier successful capture. Returns -1 when the copy is shorter than the area now asks
// for, for instance after the area grew between the two steps.
int visual_draw(AudioVisualState* state, const VisualArea* area, const VisualTarget* target)
{
    if (!state->samples || state->sample_channels < 1 || !area || area->width < 1 ||
        area->height < 1 || !target || state->sample_frames < span_of(area))
        return -1;
    if (area->mode == VISUAL_WAVES) {
        draw_waves(state, area, target);
        return 0;
    }
    if (area->mode == VISUAL_SPECTRUM)
        return draw_spectrum(state, area, target);
    return -1;
}

int draw_audio_visualisation(AudioVisualState* state, const AudioRingView* ring,
                             const VisualArea* area, const VisualTarget* target)
{
    if (visual_capture(state, ring, area) < 0)
        return -1;
    return visual_draw(state, area, target);
}

// May be called repeatedly, and the state can be used again afterwards: the capacity of 0 makes
// the next capture allocate before it copies.
void audio_visual_release(AudioVisualState* state)
{
    if (state->spectrum_transform)
        av_rdft_end(state->spectrum_transform);
    state->spectrum_transform = nullptr;
    state->spectrum_bits = 0;
    av_freep(&state->spectrum_data);
    av_freep(&state->samples);
    state->sample_capacity = 0;
    state->sample_frames = 0;
    state->sample_channels = 0;
}

// --- targets ---------------------------------------------------------------

namespace
{

// SDL_Rect holds 16-bit fields, so values are clamped first; a plain cast would turn x 40000 into
// -25536.
SDL_Rect sdl_rect(int x, int y, int w, int h)
{
    auto clamp16 = [](int v, int lo, int hi) { return std::clamp(v, lo, hi); };
    SDL_Rect r;
    r.x = Sint16(clamp16(x, -32768, 32767));
    r.y = Sint16(clamp16(y, -32768, 32767));
    r.w = Uint16(clamp16(w, 0, 65535));
    r.h = Uint16(clamp16(h, 0, 65535));
    return r;
}

uint32_t surface_map(void* context, uint8_t r, uint8_t g, uint8_t b)
{
    return SDL_MapRGB(static_cast<SDL_Surface*>(context)->format, r, g, b);
}

void surface_fill(void* context, int x, int y, int w, int h, uint32_t colour)
{
    SDL_Rect r = sdl_rect(x, y, w, h);
    SDL_FillRect(static_cast<SDL_Surface*>(context), &r, colour);
}

void surface_update(void* context, int x, int y, int w, int h)
{
    auto* surface = static_cast<SDL_Surface*>(context);
    // Only the video surface has a screen behind it to refresh.
    if (surface != SDL_GetVideoSurface())
        return;
    // SDL_UpdateRect wants the rectangle inside the surface.
    const int x0 = std::clamp(x, 0, surface->w), y0 = std::clamp(y, 0, surface->h);
    const int x1 = std::clamp(x + w, 0, surface->w), y1 = std::clamp(y + h, 0, surface->h);
    // An empty rectangle must not get through: SDL_UpdateRect takes four zeros as the whole
    // screen.
    if (x1 > x0 && y1 > y0)
        SDL_UpdateRect(surface, x0, y0, Uint32(x1 - x0), Uint32(y1 - y0));
}

uint32_t canvas_map(void*, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void canvas_fill(void* context, int x, int y, int w, int h, uint32_t colour)
{
    // Rows are packed `width` pixels apart, with no separate pitch as a surface has.
    auto* c = static_cast<RgbCanvas*>(context);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, c->width), y1 = std::min(y + h, c->height);
    for (int row = y0; row < y1; ++row)
        std::fill(c->pixels + size_t(row) * c->width + x0, c->pixels + size_t(row) * c->width + x1,
                  colour);
}

// Shows nothing; it counts the calls and keeps the last rectangle as given, unclipped.
void canvas_update(void* context, int x, int y, int w, int h)
{
    auto* c = static_cast<RgbCanvas*>(context);
    ++c->updates;
    c->update_x = x;
    c->update_y = y;
    c->update_w = w;
    c->update_h = h;
}

} // namespace

// The target borrows the surface, which has to outlive it; the callbacks cast the context back, so
// context and functions must stay paired.
VisualTarget visual_target_for_surface(SDL_Surface* surface)
{
    return {surface, surface_map, surface_fill, surface_update};
}

VisualTarget visual_target_for_canvas(RgbCanvas* canvas)
{
    return {canvas, canvas_map, canvas_fill, canvas_update};
}
