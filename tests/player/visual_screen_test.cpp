// The pictures of the sound on a real X display (private Xvfb): an audio-only
// stereo file (440 Hz left, 1 kHz right) shows the scrolling spectrum, and the
// waves key turns it into one waveform band per channel. Each is checked in the
// screenshot of SDL's window and kept as <build>/screenshots/visual_*.png.
#include "display.h"
#include "engine_test_support.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool is(int x, int y, int r, int g, int b) const
    {
        const uint8_t* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
bool read_ppm(const std::string& path, Image* img)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> img->width >> img->height >> maxval;
    f.get();
    if (!f || magic != "P6" || maxval != 255 || img->width <= 0 || img->height <= 0)
        return false;
    img->rgb.resize(size_t(img->width) * img->height * 3);
    f.read(reinterpret_cast<char*>(img->rgb.data()), std::streamsize(img->rgb.size()));
    return bool(f);
}

// Screenshot of SDL's own window (not the whole screen), kept as a PNG and read
// back for the checks.
bool screenshot(const char* name, Image* img)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1)
        return false;
    const std::string dir = std::string(WAYLOOM_FIXTURE_DIR) + "/../screenshots";
    std::filesystem::create_directories(dir);
    const std::string base = dir + "/" + name;
    char window[32];
    std::snprintf(window, sizeof window, "0x%lx", static_cast<unsigned long>(info.info.x11.window));
    const std::string shot = std::string("import -depth 8 -window ") + window + " ";
    if (std::system((shot + "png:" + base + ".png 2>/dev/null").c_str()) != 0 ||
        std::system((shot + "ppm:" + base + ".ppm 2>/dev/null").c_str()) != 0)
        return false;
    const bool ok = read_ppm(base + ".ppm", img);
    std::remove((base + ".ppm").c_str());
    return ok;
}

class VisualScreen : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (std::getenv("DISPLAY"))
            unsetenv("SDL_VIDEODRIVER");
        engine.settings.loop = 0; // plays without end while looked at
        window.video_width = 320;
        window.video_height = 240;
        window.video_area_ready = 1;
        window.play_state = PLAY_STATE_PLAYING;
    }
    void press(SDLKey key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Lets the picture run for `ms`, then holds it (no refresh while paused).
    VideoState* run_then_hold(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        VideoState* vs = engine.current_playback;
        vs->paused = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        return vs;
    }
};

// Row of the brightest value of colour component `c` in column x.
int peak_row(const Image& img, int x, int c)
{
    int best = -1, row = -1;
    for (int y = 0; y < img.height; ++y)
        if (img.at(x, y)[c] > best)
            best = img.at(x, y)[c], row = y;
    return row;
}

TEST_F(VisualScreen, AudioOnlyFileShowsSpectrumAndWavesKeyShowsEachChannelInItsBand)
{
    window.set_path(media("tone_stereo.m4a"));
    player_start(&window);
    ASSERT_TRUE(wait_until([] {
        VideoState* vs = engine.current_playback;
        return vs && vs->audio_stream_index >= 0 && vs->show_mode == SHOW_MODE_SPECTRUM &&
               video_surface_exists();
    })) << "an audio-only file shows the spectrum";
    VideoState* vs = run_then_hold(1200);
    ASSERT_EQ(vs->audio_target.channels, 2);
    ASSERT_EQ(vs->audio_target.sample_rate, 44100);

    Image spectrum;
    ASSERT_TRUE(screenshot("visual_spectrum", &spectrum));
    ASSERT_EQ(spectrum.width, 320);
    ASSERT_EQ(spectrum.height, 240);
    // 240 rows: a 512-point transform, 256 bins of 86.1 Hz from the bottom row up.
    // Red is the left channel (440 Hz: bin 5), green the right (1 kHz: bin 11.6).
    const int columns = vs->visual.spectrum_column;
    ASSERT_GT(columns, 20) << "a column every 20 ms";
    int checked = 0;
    for (int x = 2; x < columns - 1; x += 3) {
        SCOPED_TRACE("column " + std::to_string(x));
        const int red = peak_row(spectrum, x, 0), green = peak_row(spectrum, x, 1);
        EXPECT_NEAR(239 - red, 5, 1);
        EXPECT_NEAR(239 - green, 11.6, 1.5);
        EXPECT_GT(spectrum.at(x, red)[0], 100) << "the tone is bright";
        EXPECT_LT(spectrum.at(x, 20)[0] + spectrum.at(x, 20)[1], 40) << "high bins stay dark";
        ++checked;
    }
    EXPECT_GT(checked, 5);
    for (int x = columns + 1; x < 320; x += 7)
        EXPECT_TRUE(spectrum.is(x, 120, 0, 0, 0)) << "not drawn yet: column " << x;

    vs->paused = 0;
    press(SDLK_e);
    ASSERT_TRUE(wait_until([&] { return vs->show_mode == SHOW_MODE_WAVES; }));
    run_then_hold(300);
    Image waves;
    ASSERT_TRUE(screenshot("visual_waves", &waves));
    ASSERT_EQ(waves.width, 320);
    // Two bands of 120 rows, a blue line between them; white bars from each centre
    // line (60 and 180), at most 54 rows (9/20 of the band) for a full-scale
    // sample; the tones are at 1/8 of full scale, so about 7 rows.
    int blue = 0, white[2] = {0, 0}, other = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (waves.is(x, y, 0, 0, 255)) {
                blue++;
                EXPECT_EQ(y, 120) << "blue only between the bands";
            } else if (waves.is(x, y, 255, 255, 255)) {
                const int band = y / 120;
                white[band]++;
                EXPECT_LE(std::abs(y - (band * 120 + 60)), 12) << x << "," << y;
            } else if (!waves.is(x, y, 0, 0, 0)) {
                other++;
            }
        }
    EXPECT_EQ(blue, 320);
    EXPECT_GT(white[0], 320 * 2) << "the left tone's wave";
    EXPECT_GT(white[1], 320 * 2) << "the right tone's wave";
    EXPECT_EQ(other, 0) << "only black, white and blue";
    // Each centre line is crossed in most columns (a full wave swings both ways).
    int crossed[2] = {0, 0};
    for (int band = 0; band < 2; ++band)
        for (int x = 0; x < 320; ++x)
            crossed[band] += waves.is(x, band * 120 + 60, 255, 255, 255) ||
                             waves.is(x, band * 120 + 59, 255, 255, 255);
    EXPECT_GT(crossed[0], 200);
    EXPECT_GT(crossed[1], 200);

    vs->paused = 0;
    player_stop();
    ASSERT_TRUE(window.wait_stopped());
}

} // namespace
