// Several cameras in the real dialog: a folder of front, rear and cabin clips
// (the rear and the cabin starting 0.4 s after the front, by their GPS) plays
// them all at once; read from the screen, every picture shows the same moment
// while paused, after a step and after a seek, in each layout the V key goes
// to; H mirrors the inset's camera and U moves the inset, both remembered;
// c makes the rear the main camera at the same moment.
#include "main_window_harness.h"

#include "player/channel_compose.h"
#include "player/channel_plan.h"
#include "player/display.h"
#include "platform/profile.h"
#include "tests/support/scoped_env.h"

#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>

namespace
{
const std::string kChannels = std::string(WAYLOOM_FIXTURE_DIR) + "/channels";

struct Screen {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int Luma(int px, int py) const
    {
        if (px < 0 || py < 0 || px >= width || py >= height)
            return -1;
        const uint8_t* p = &rgb[(size_t(py) * size_t(width) + size_t(px)) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
};

class CamerasTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        config_dir = wayloom_test::MakeTempDir();
        settings = std::make_unique<wayloom_test::ScopedEnv>("XDG_CONFIG_HOME", config_dir);
        pictures = std::make_unique<wayloom_test::ScopedEnv>("XDG_PICTURES_DIR", config_dir);
        card = wayloom_test::MakeTempDir();
        for (const char* name : {"2024_0501_081233_F", "2024_0501_081233_R", "2024_0501_081233_I",
                                 "2024_0501_081239_F", "2024_0501_081239_R"})
            for (const char* ext : {".mp4", ".srt"})
                ASSERT_EQ(
                    std::system(
                        ("cp '" + kChannels + "/" + name + ext + "' '" + card + "/'").c_str()),
                    0);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        settings.reset();
        pictures.reset();
        std::system(("rm -rf '" + config_dir + "' '" + card + "'").c_str());
    }
    void Key(const std::string& key)
    {
        GtkWidget* top = gtk_widget_get_toplevel(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
        std::string xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(top)));
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + xid + " key " + key).c_str()), 0);
        PumpMessagesFor(300);
    }
    std::string Title()
    {
        CString t;
        dlg->GetWindowText(t);
        return t.str();
    }
    // The video area as it is on the screen.
    Screen Grab()
    {
        Screen s;
        CRect r;
        dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWindowRect(&r);
        s.x = r.left;
        s.y = r.top;
        s.width = dlg->video_width.load();
        s.height = dlg->video_height.load();
        EXPECT_TRUE(WaitForFrame());
        char cmd[256];
        std::snprintf(cmd, sizeof cmd, "import -window root -crop %dx%d+%d+%d -depth 8 rgb:-",
                      s.width, s.height, s.x, s.y);
        FILE* p = popen(cmd, "r");
        s.rgb.resize(size_t(s.width) * size_t(s.height) * 3);
        const size_t got = p ? std::fread(s.rgb.data(), 1, s.rgb.size(), p) : 0;
        if (p)
            pclose(p);
        if (got != s.rgb.size())
            s.width = s.height = 0;
        return s;
    }
    // The moment each camera's place shows (-1: not clean bars), places as the
    // layout puts them, the pictures all 16:9.
    std::vector<int> Moments(const std::vector<bool>& mirrored, int count = 3)
    {
        const Screen s = Grab();
        const double aspects[kChannelsMax] = {16.0 / 9, 16.0 / 9, 16.0 / 9, 16.0 / 9};
        ChannelCell cells[kChannelsMax];
        int cw = 0, ch = 0;
        channel_layout_cells(channel_layout_get(), channel_corner_get(), s.width, s.height, count,
                             aspects, cells, &cw, &ch);
        QueuedPicture composed{};
        composed.width = cw;
        composed.height = ch;
        composed.sample_aspect = AVRational{1, 1};
        SDL_Rect drawn;
        compute_display_rect(&drawn, 0, 0, s.width, s.height, &composed);
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            int value = 0;
            for (int bit = 0; bit < 9 && value >= 0; ++bit) {
                const double centre = (bit + 0.5) * cells[i].w / 9.0;
                const int x =
                    drawn.x + cells[i].x +
                    int(i < int(mirrored.size()) && mirrored[size_t(i)] ? cells[i].w - centre
                                                                        : centre);
                const int lum = s.Luma(x, drawn.y + cells[i].y + cells[i].h / 4);
                if (lum < 0 || (lum > 60 && lum < 190))
                    value = -1;
                else if (lum >= 190)
                    value |= 1 << bit;
            }
            out.push_back(value);
        }
        return out;
    }
    void ExpectOneMoment(const std::vector<bool>& mirrored, const char* when)
    {
        SCOPED_TRACE(when);
        const std::vector<int> m = Moments(mirrored);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_GT(m[0], 12) << "the front's picture, after the others began";
        EXPECT_EQ(m[1], m[0]) << "the rear's picture of the same moment";
        EXPECT_EQ(m[2], m[0]) << "the cabin's picture of the same moment";
    }
    // The PNG files Ctrl+S wrote, by name.
    std::vector<std::string> Stills()
    {
        std::vector<std::string> out;
        FILE* p = popen(("ls '" + config_dir + "/Wayloom' 2>/dev/null").c_str(), "r");
        char line[512];
        while (p && fgets(line, sizeof line, p)) {
            std::string name = line;
            name.erase(name.find_last_not_of('\n') + 1);
            out.push_back(name);
        }
        if (p)
            pclose(p);
        return out;
    }
    std::unique_ptr<wayloom_test::ScopedEnv> settings, pictures;
    std::string config_dir, card;
};

TEST_F(CamerasTest, AllCamerasShowOneMomentInEveryLayoutWithMirrorCornerAndSwitch)
{
    dlg->OpenTrip({card});
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING; }));
    ASSERT_TRUE(Wait([&] { return dlg->PictureTimeUs() > 1500000; }));
    Key("space");
    ASSERT_EQ(State(), PLAY_STATE_PAUSED);
    PumpMessagesFor(300);
    ExpectOneMoment({}, "paused, picture in picture");
    Screenshot("cameras_inset");
    // Ctrl+S: the view as composed, and each camera's own picture beside it.
    Key("ctrl+s");
    ASSERT_TRUE(Wait([&] { return Stills().size() == 4; })) << Stills().size();
    std::vector<std::string> stills = Stills();
    int views = 0, own[3] = {};
    for (const std::string& name : stills) {
        views += name.find("_own") == std::string::npos && name.find("_F_") != std::string::npos;
        own[0] +=
            name.find("_F_") != std::string::npos && name.find("_own.png") != std::string::npos;
        own[1] +=
            name.find("_R_") != std::string::npos && name.find("_own.png") != std::string::npos;
        own[2] +=
            name.find("_I_") != std::string::npos && name.find("_own.png") != std::string::npos;
    }
    EXPECT_EQ(views, 1) << "the view, named after the main camera's clip";
    EXPECT_EQ(own[0] + own[1] + own[2], 3) << "one own picture per camera";
    EXPECT_EQ(own[0] * own[1] * own[2], 1);
    Key("s");
    ExpectOneMoment({}, "after a step");
    Key("Left"); // back to the start: the rear and cabin pictures are black before 0.4 s
    Key("Right");
    PumpMessagesFor(300);
    ExpectOneMoment({}, "after seeks while paused");

    Key("v");
    EXPECT_EQ(channel_layout_get(), CHANNEL_LAYOUT_SIDE);
    ExpectOneMoment({}, "side by side");
    Screenshot("cameras_side");
    Key("v");
    EXPECT_EQ(channel_layout_get(), CHANNEL_LAYOUT_GRID);
    ExpectOneMoment({}, "the grid");
    Screenshot("cameras_grid");
    EXPECT_EQ(AfxGetProfileInt("Settings", "CameraLayout", -1), int(CHANNEL_LAYOUT_GRID));

    Key("h"); // the rear, in the first inset
    EXPECT_EQ(AfxGetProfileInt("Settings", "MirrorCameraR", 0), 1);
    ExpectOneMoment({false, true, false}, "the rear mirrored");
    Key("h");
    EXPECT_EQ(AfxGetProfileInt("Settings", "MirrorCameraR", 1), 0);

    Key("v");
    Key("v"); // round to picture in picture
    EXPECT_EQ(channel_layout_get(), CHANNEL_LAYOUT_INSET);
    Key("u");
    EXPECT_EQ(channel_corner_get(), 1);
    EXPECT_EQ(AfxGetProfileInt("Settings", "InsetCorner", -1), 1);
    ExpectOneMoment({}, "insets in the bottom left corner");
    Screenshot("cameras_corner");

    // c: the rear becomes the main camera at the same moment (0.4 s less on
    // its own clock), playing.
    const std::vector<int> before = Moments({});
    Key("c");
    ASSERT_TRUE(Wait([&] { return Title().find("_R.mp4") != std::string::npos; }));
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING; }));
    Key("space");
    PumpMessagesFor(300);
    const std::vector<int> after = Moments({});
    EXPECT_GE(after[0], before[0]) << "it went on from the same moment, not from its start";
    EXPECT_LE(after[0], before[0] + 30);
    EXPECT_EQ(after[1], after[0]);
    EXPECT_EQ(after[2], after[0]);
    Screenshot("cameras_rear_main");

    // The next clip of the trip (front and rear only), the rear still the main one.
    Key("greater");
    ASSERT_TRUE(Wait([&] { return Title().find("081239_R.mp4") != std::string::npos; }));
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING; }));
    ASSERT_TRUE(Wait([&] { return dlg->PictureTimeUs() > 500000; }));
    Key("space");
    PumpMessagesFor(300);
    const std::vector<int> next = Moments({}, 2);
    EXPECT_GE(next[0], 192) << "a moment of the next clip";
    EXPECT_EQ(next[1], next[0]) << "its front picture of the same moment";
    Screenshot("cameras_next_clip");
}

} // namespace
