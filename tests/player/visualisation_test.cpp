// The audio visualisation: which samples are drawn, the waves bands and the
// spectrum column, on rings of known signals.
#include "visualisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int ring_size = SAMPLE_RING_SIZE;
constexpr uint32_t black = 0x000000, white = 0xffffff, blue = 0x0000ff;

// A ring, an area and a canvas; draws with the canvas as target.
struct Scene {
    std::vector<int16_t> ring = std::vector<int16_t>(ring_size, 0);
    AudioRingView view{};
    VisualArea area{};
    std::vector<uint32_t> pixels;
    RgbCanvas canvas{};
    AudioVisualState state{};

    Scene(int mode, int channels, int width, int height)
    {
        channels = channels > 0 ? channels : 1;
        view.ring = ring.data();
        view.ring_size = ring_size;
        view.write_index = 200000 - 200000 % channels; // whole frames written
        view.channels = channels;
        view.sample_rate = 44100;
        area = {mode, 0, 0, 0, width, height};
        pixels.assign(size_t(width) * height, 0x123456);
        canvas = {pixels.data(), width, height, 0, 0, 0, 0, 0};
    }
    ~Scene() { audio_visual_release(&state); }
    int draw()
    {
        const VisualTarget target = visual_target_for_canvas(&canvas);
        return draw_audio_visualisation(&state, &view, &area, &target);
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * canvas.width + x]; }
    // Sets every sample of a channel; frames from `first` (ring index of frame 0).
    void fill_channel(int ch, int16_t value)
    {
        for (int i = ch; i < ring_size; i += view.channels)
            ring[i] = value;
    }
};

TEST(VisualSpectrumSize, SmallestPowerOfTwoCoveringTwiceTheHeight)
{
    struct Case {
        int height, bits, bins;
    } cases[] = {{300, 10, 512}, {256, 9, 256}, {257, 10, 512},
                 {1, 1, 1},      {2, 2, 2},     {129, 9, 256}};
    for (const Case& c : cases) {
        EXPECT_EQ(visual_spectrum_bits(c.height), c.bits) << c.height;
        EXPECT_EQ(1 << (visual_spectrum_bits(c.height) - 1), c.bins) << c.height;
    }
}

// The start lies behind the write position by what is still to be heard (the
// unplayed bytes, less what played since the last callback) plus twice the
// stretch drawn, and never less than one stretch.
TEST(VisualDrawStart, FollowsWhatIsBeingHeardAndWrapsInsideTheRing)
{
    struct Case {
        const char* name;
        int mode, channels, width, height;
        int write_index, unplayed_bytes;
        int64_t callback_time, now;
        int start;
    } cases[] = {
        // 4096 bytes / (2 x 2) = 1024 frames, + 2 x 320: 1664 frames, 3328 samples.
        {"waves, no callback yet", 1, 2, 320, 200, 10000, 4096, 0, 0, 10000 - 3328},
        // 10 ms at 44100 Hz = 441 frames played since the callback.
        {"waves, 10 ms since the callback", 1, 2, 320, 200, 10000, 4096, 1000000, 1010000,
         10000 - 2 * (1024 - 441 + 640)},
        // Spectrum of height 256: span 512 frames; mono.
        {"spectrum mono", 2, 1, 100, 256, 50000, 2000, 0, 0, 50000 - (1000 + 1024)},
        // Long since the callback: at least one stretch behind.
        {"never less than one stretch", 1, 1, 300, 100, 5000, 0, 1000000, 3000000, 5000 - 300},
        {"wraps to the end of the ring", 1, 2, 320, 200, 100, 4096, 0, 0, ring_size + 100 - 3328},
        {"write position at the end", 2, 2, 100, 256, 0, 0, 0, 0, ring_size - 2 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.mode, c.channels, c.width, c.height);
        s.view.write_index = c.write_index;
        s.view.unplayed_bytes = c.unplayed_bytes;
        s.view.callback_time_us = c.callback_time;
        s.view.now_us = c.now;
        const int start = visual_draw_start(&s.view, &s.area);
        EXPECT_EQ(start, c.start);
        EXPECT_GE(start, 0);
        EXPECT_LT(start, ring_size);
    }
}

// Waves: the strongest falling zero crossing within 1000 samples before the start
// is chosen; of equal ones the nearest; none when the signal never changes sign.
TEST(VisualDrawStart, WavesTriggerOnTheStrongestCrossingBeforeTheStart)
{
    Scene s(VISUAL_WAVES, 1, 100, 100);
    s.view.write_index = 300000;
    const int plain = 300000 - 200; // unplayed 0: 2 x width behind
    ASSERT_EQ(visual_draw_start(&s.view, &s.area), plain) << "silence: no crossing";

    auto crossing = [&](int idx, int16_t s0, int16_t s9) {
        s.ring[idx] = s0;
        s.ring[idx + 4] = 5;
        s.ring[idx + 5] = -5;
        s.ring[idx + 9] = s9;
    };
    crossing(plain - 50, 10, 0);           // weak, near
    crossing(plain - 100, 1000, -1000);    // strong, farther
    crossing(plain - 1002, 30000, -30000); // strongest, but beyond the 1000 searched
    EXPECT_EQ(visual_draw_start(&s.view, &s.area), plain - 100);

    crossing(plain - 300, 1000, -1000); // as strong again, farther: the nearer stays
    EXPECT_EQ(visual_draw_start(&s.view, &s.area), plain - 100);

    s.area.mode = VISUAL_SPECTRUM; // the spectrum takes the plain start
    EXPECT_EQ(visual_draw_start(&s.view, &s.area),
              300000 - 2 * (2 * (1 << (visual_spectrum_bits(100) - 1))));
}

// Expected waves picture of constant channels: bars of |y| rows from each band's
// centre line, blue lines between the bands.
void expect_waves(const Scene& s, const std::vector<int16_t>& values)
{
    const int nch = int(values.size()), w = s.canvas.width, hgt = s.canvas.height;
    const int h = hgt / nch, h2 = h * 9 / 20;
    std::vector<uint32_t> want(size_t(w) * hgt, black);
    for (int ch = 0; ch < nch; ++ch) {
        const int centre = ch * h + h / 2;
        const int y = int(std::floor(values[ch] * h2 / 32768.0));
        for (int row = y < 0 ? centre + y : centre; row < (y < 0 ? centre : centre + y); ++row)
            for (int x = 0; x < w; ++x)
                want[size_t(row) * w + x] = white;
    }
    for (int ch = 1; ch < nch; ++ch)
        for (int x = 0; x < w; ++x)
            want[size_t(ch * h) * w + x] = blue;
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(s.at(x, y), want[size_t(y) * w + x]) << x << "," << y;
}

TEST(VisualWaves, EachChannelInItsBand)
{
    struct Case {
        const char* name;
        std::vector<int16_t> values; // one constant per channel
    } cases[] = {
        {"stereo, up and down", {16384, -16384}},
        {"mono fills the height, no line", {-32768}},
        {"six channels, five lines", {32767, -32768, 0, 8000, -8000, 20000}},
        {"silence draws no bars", {0, 0}},
        {"-1 draws one-pixel bars above the centre", {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(VISUAL_WAVES, int(c.values.size()), 64, 120);
        for (int ch = 0; ch < int(c.values.size()); ++ch)
            s.fill_channel(ch, c.values[ch]);
        ASSERT_EQ(s.draw(), 0);
        expect_waves(s, c.values);
        EXPECT_EQ(s.canvas.updates, 1);
        EXPECT_EQ(s.canvas.update_w, 64);
        EXPECT_EQ(s.canvas.update_h, 120);
    }
}

TEST(VisualWaves, StretchBeforeTheRingStartIsReadFromItsEnd)
{
    Scene s(VISUAL_WAVES, 1, 64, 40);
    for (int i = ring_size - 128; i < ring_size; ++i)
        s.ring[i] = 16384;
    s.view.write_index = 32; // start = 32 - 128: 96 before the end
    ASSERT_EQ(s.draw(), 0);
    expect_waves(s, {16384});
}

TEST(VisualWaves, PausedPictureStandsStill)
{
    Scene s(VISUAL_WAVES, 1, 64, 40);
    uint32_t noise = 1; // not periodic, so the trigger cannot line frames up
    for (int i = 0; i < ring_size; ++i)
        s.ring[i] = int16_t((noise = noise * 1664525u + 1013904223u) >> 16);
    ASSERT_EQ(s.draw(), 0);
    const std::vector<uint32_t> first = s.pixels;

    s.view.write_index += 4410; // sound went on; the pause holds the stretch
    s.area.paused = 1;
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.pixels, first);

    s.area.paused = 0;
    ASSERT_EQ(s.draw(), 0);
    EXPECT_NE(s.pixels, first);
}

// A sine at the centre of bin `bin` of a 2F-point transform.
void sine(Scene& s, int ch, int bin, double amplitude)
{
    const int f = 1 << (visual_spectrum_bits(s.area.height) - 1);
    for (int i = ch, frame = 0; i < ring_size; i += s.view.channels, ++frame)
        s.ring[i] = int16_t(amplitude * std::sin(2 * M_PI * bin * frame / (2.0 * f)));
}

// The rows of a column with the largest red and green.
std::pair<int, int> brightest_rows(const Scene& s, int x)
{
    int red_row = -1, green_row = -1, red = -1, green = -1;
    for (int y = 0; y < s.canvas.height; ++y) {
        const uint32_t p = s.at(x, y);
        if (int(p >> 16) > red)
            red = int(p >> 16), red_row = y;
        if (int(p >> 8 & 0xff) > green)
            green = int(p >> 8 & 0xff), green_row = y;
    }
    return {red_row, green_row};
}

TEST(VisualSpectrum, SinePeaksInTheRowOfItsFrequency)
{
    struct Case {
        const char* name;
        int channels, height, bin0, bin1;
    } cases[] = {
        {"stereo, 256 rows", 2, 256, 100, 40},
        {"stereo, 300 rows (512 bins)", 2, 300, 250, 17},
        {"mono: green follows red", 1, 256, 60, 60},
        {"six channels: only the first two", 6, 256, 200, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(VISUAL_SPECTRUM, c.channels, 16, c.height);
        sine(s, 0, c.bin0, 3000);
        if (c.channels > 1)
            sine(s, 1, c.bin1, 3000);
        for (int ch = 2; ch < c.channels; ++ch)
            sine(s, ch, 5, 30000);
        ASSERT_EQ(s.draw(), 0);
        const auto [red_row, green_row] = brightest_rows(s, 0);
        EXPECT_EQ(red_row, c.height - 1 - c.bin0); // lowest frequency at the bottom
        EXPECT_EQ(green_row, c.height - 1 - c.bin1);
        const uint32_t peak = s.at(0, red_row);
        EXPECT_GT(peak >> 16, 150u);
        EXPECT_LT(peak >> 16, 255u);
        EXPECT_EQ(peak & 0xff, ((peak >> 16) + (peak >> 8 & 0xff)) / 2) << "blue is the mean";
        EXPECT_EQ(s.at(1, 0), 0x123456u) << "only one column drawn";
        EXPECT_EQ(s.canvas.update_x, 0);
        EXPECT_EQ(s.canvas.update_w, 1);
        EXPECT_EQ(s.canvas.update_h, c.height);
    }
}

// The transform's output against a direct DFT of the same windowed samples,
// through the level the column shows: sqrt(|X| / sqrt(F)).
TEST(VisualSpectrum, LevelsMatchADirectTransform)
{
    Scene s(VISUAL_SPECTRUM, 1, 4, 32); // F = 32, 64 samples
    for (int i = 0; i < ring_size; ++i)
        s.ring[i] = int16_t(int64_t(i) * 7919 % 2001 - 1000); // broadband
    ASSERT_EQ(s.draw(), 0);
    const int f = 32, start = s.state.last_draw_start;
    for (int y = 1; y < s.canvas.height; ++y) { // bin 0 also carries the highest bin
        double re = 0, im = 0;
        for (int x = 0; x < 2 * f; ++x) {
            const double w = double(x - f) / f;
            const double v = s.ring[(start + x) % ring_size] * (1 - w * w);
            re += v * std::cos(2 * M_PI * y * x / (2.0 * f));
            im -= v * std::sin(2 * M_PI * y * x / (2.0 * f));
        }
        const double level = std::min(255.0, std::sqrt(std::hypot(re, im) / std::sqrt(f)));
        const int shown = int(s.at(0, s.canvas.height - 1 - y) >> 16);
        EXPECT_NEAR(shown, level, 1.0) << "bin " << y;
    }
}

TEST(VisualSpectrum, ColumnsScrollWrapAndHoldWhilePaused)
{
    Scene s(VISUAL_SPECTRUM, 2, 3, 64);
    sine(s, 0, 10, 8000);
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.state.spectrum_column, 1);
    s.area.paused = 1;
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.state.spectrum_column, 1) << "paused: the column is redrawn in place";
    EXPECT_EQ(s.canvas.update_x, 1);
    s.area.paused = 0;
    ASSERT_EQ(s.draw(), 0);
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.state.spectrum_column, 0) << "after W columns back to the left edge";
    EXPECT_EQ(s.canvas.update_x, 2);
}

TEST(VisualSpectrum, SilenceIsBlackAndANewHeightRebuildsTheTransform)
{
    Scene s(VISUAL_SPECTRUM, 2, 8, 256);
    ASSERT_EQ(s.draw(), 0);
    for (int y = 0; y < 256; ++y)
        ASSERT_EQ(s.at(0, y), black) << y;
    EXPECT_EQ(s.state.spectrum_bits, 9);
    s.area.height = 200; // same transform size
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.state.spectrum_bits, 9);
    s.area.height = 300; // larger canvas not needed: only the state is checked
    s.pixels.assign(size_t(8) * 300, 0);
    s.canvas = {s.pixels.data(), 8, 300, 0, 0, 0, 0, 0};
    ASSERT_EQ(s.draw(), 0);
    EXPECT_EQ(s.state.spectrum_bits, 10);
}

TEST(VisualSpectrum, NoColumnWhenTheTransformCannotBeMade)
{
    Scene s(VISUAL_SPECTRUM, 1, 4, 4); // 8 points: below what the library offers
    EXPECT_EQ(s.draw(), -1);
    EXPECT_EQ(s.at(0, 3), 0x123456u);
    EXPECT_EQ(s.state.spectrum_column, 0);
    EXPECT_EQ(s.state.spectrum_bits, 0);
}

TEST(Visual, UnusableInputDrawsNothing)
{
    Scene s(VISUAL_WAVES, 1, 16, 16);
    s.view.channels = 0;
    EXPECT_EQ(s.draw(), -1);
    s.view.channels = 2;
    s.area.width = 0;
    EXPECT_EQ(s.draw(), -1);
    s.area.width = 16;
    s.area.mode = 0;
    EXPECT_EQ(s.draw(), -1);
    EXPECT_EQ(s.at(0, 0), 0x123456u);
}

// The surface target on an SDL software surface (no display needed).
TEST(Visual, DrawsOnAnSdlSurface)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 40, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(surface, nullptr);
    Scene s(VISUAL_WAVES, 2, 32, 40);
    s.fill_channel(0, 16384);
    s.fill_channel(1, -16384);
    const VisualTarget target = visual_target_for_surface(surface);
    ASSERT_EQ(draw_audio_visualisation(&s.state, &s.view, &s.area, &target), 0);
    auto pixel = [&](int x, int y) {
        return static_cast<uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    };
    // h = 20, h2 = 9: band 0 centre 10, y 4: rows 10..13; band 1 centre 30, y -5
    // (rounded down): rows 25..29.
    EXPECT_EQ(pixel(5, 10), SDL_MapRGB(surface->format, 255, 255, 255));
    EXPECT_EQ(pixel(5, 13), SDL_MapRGB(surface->format, 255, 255, 255));
    EXPECT_EQ(pixel(5, 14), SDL_MapRGB(surface->format, 0, 0, 0));
    EXPECT_EQ(pixel(5, 20), SDL_MapRGB(surface->format, 0, 0, 255));
    EXPECT_EQ(pixel(5, 25), SDL_MapRGB(surface->format, 255, 255, 255));
    EXPECT_EQ(pixel(5, 29), SDL_MapRGB(surface->format, 255, 255, 255));
    EXPECT_EQ(pixel(5, 24), SDL_MapRGB(surface->format, 0, 0, 0));
    EXPECT_EQ(pixel(5, 30), SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_FreeSurface(surface);
}

} // namespace
