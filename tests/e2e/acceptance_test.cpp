// The acceptance run: the program as `cmake --install` puts it, started from
// an unrelated folder as a user starts it, on the private X server, and
// driven from outside as a user drives it (menu keys, clicks on the buttons
// and the seek bar). A small preloaded hook (acceptance_hook.c) answers the
// file dialogs and boxes, switches the network and reads the page's state.
// Every step leaves a screenshot in <build>/artefacts/acceptance/.
#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gps/demuxer.h"

namespace
{
// A TCP port on 127.0.0.1 that nothing listens on: bound, then let go.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 9;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

using Clock = std::chrono::steady_clock;

const std::string kBuild = WAYLOOM_BINARY_DIR;
const std::string kRun = kBuild + "/acceptance"; // prefix, home, control folder
const std::string kPrefix = kRun + "/prefix";
const std::string kHome = kRun + "/home";
const std::string kControl = kRun + "/control";
const std::string kShots = kBuild + "/artefacts/acceptance";

std::string Fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteFile(const std::string& path, const std::string& text)
{
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(tmp.c_str(), path.c_str());
}
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
int Shell(const std::string& cmd)
{
    return std::system(cmd.c_str());
}
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Polls done every 50 ms for at most ms.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}
void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// UBSan options with our suppressions added to the suite's file (one file
// is all the option takes): a merged copy in the run folder.
std::string WithOurSuppressions(const std::string& options)
{
    const std::string ours = std::string(WAYLOOM_SOURCE_DIR) + "/tests/e2e/acceptance_ubsan.supp";
    const std::string merged = kRun + "/ubsan.supp";
    std::string key = "suppressions=";
    size_t at = options.find(key);
    std::string theirs;
    std::string rest = options;
    if (at != std::string::npos) {
        size_t end = options.find(':', at);
        theirs = options.substr(at + key.size(), end == std::string::npos ? std::string::npos
                                                                          : end - at - key.size());
        rest = options.substr(0, at) + (end == std::string::npos ? "" : options.substr(end + 1));
    }
    WriteFile(merged, (theirs.empty() ? "" : ReadFile(theirs) + "\n") + ReadFile(ours));
    if (!rest.empty() && rest.back() != ':')
        rest += ":";
    return rest + key + merged;
}

struct TrackPoint {
    double lng, lat, t; // degrees, degrees, seconds
};
std::vector<TrackPoint> TrackOf(const std::string& file)
{
    std::vector<TrackPoint> out;
    DemuxerContext* ctx = nullptr;
    if (demuxer_open(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return out;
    for (int i = 0; i < ctx->gps_point_count; ++i) {
        const GpsPoint& p = ctx->gps_points[i];
        if (p.longitude != 0.0f && p.latitude != 0.0f)
            out.push_back({p.longitude, p.latitude, p.time_us / 1e6});
    }
    demuxer_close(&ctx);
    return out;
}

struct Widget {
    std::string window, type;
    bool visible;
    int x, y, w, h;
    std::string text;
};

// The installed program under the hook, and what the run needs of it.
class Program
{
  public:
    ~Program() { Kill(); }

    bool Start(const std::string& exe, const std::string& cwd)
    {
        Shell("rm -rf " + Quote(kControl) + " && mkdir -p " + Quote(kControl) + " " + Quote(cwd));
        WriteFile(kControl + "/network", "up\n");
        status_ = -1;
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) != 0)
                _exit(126);
            setenv("HOME", kHome.c_str(), 1);
            setenv("XDG_CACHE_HOME", (kHome + "/.cache").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (kHome + "/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (kHome + "/.local/share").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("WAYLOOM_ACCEPT_DIR", kControl.c_str(), 1);
            setenv("LD_PRELOAD", WAYLOOM_ACCEPT_HOOK, 1);
            // The hook is loaded before a sanitizer runtime the program may carry.
            std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS",
                   (asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
            const char* ubsan = getenv("UBSAN_OPTIONS");
            if (ubsan)
                setenv("UBSAN_OPTIONS", WithOurSuppressions(ubsan).c_str(), 1);
            if (!freopen((kControl + "/stdout.log").c_str(), "w", stdout))
                _exit(125);
            if (!freopen((kControl + "/stderr.log").c_str(), "w", stderr))
                _exit(125);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid_ > 0;
    }

    // The exit status once ended (128+signal when killed by one), -1 while it runs.
    int Poll()
    {
        if (pid_ <= 0)
            return status_;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            pid_ = -1;
        }
        return status_;
    }
    bool Running() { return Poll() == -1 && pid_ > 0; }
    int WaitExit(int ms)
    {
        WaitFor([&] { return !Running(); }, ms);
        if (Running()) {
            Kill();
            return -2;
        }
        return status_;
    }
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            status_ = 137;
        }
    }

    // One command to the hook, answered within ms; "" if not (or on ERR).
    std::string Ask(const std::string& verb, const std::string& argument = "", int ms = 3000)
    {
        if (!Running())
            return "";
        std::string id = std::to_string(++serial_);
        std::string reply = kControl + "/reply." + id;
        WriteFile(kControl + "/cmd", id + "\n" + verb + "\n" + argument);
        if (!WaitFor([&] { return Exists(reply) || !Running(); }, ms))
            return "";
        std::string text = ReadFile(reply);
        std::remove(reply.c_str());
        if (text.compare(0, 2, "OK") != 0)
            return "";
        return text.size() > 3 ? text.substr(3) : "";
    }
    std::string Eval(const std::string& expression) { return Ask("eval", expression); }
    std::string Uri() { return Ask("uri"); }
    std::vector<Widget> Widgets()
    {
        std::vector<Widget> out;
        std::istringstream in(Ask("widgets"));
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            size_t pos = 0;
            for (int i = 0; i < 7; ++i) {
                size_t tab = line.find('\t', pos);
                if (tab == std::string::npos)
                    break;
                f.push_back(line.substr(pos, tab - pos));
                pos = tab + 1;
            }
            if (f.size() < 7)
                continue;
            out.push_back({f[0], f[1], f[2] == "1", std::atoi(f[3].c_str()),
                           std::atoi(f[4].c_str()), std::atoi(f[5].c_str()),
                           std::atoi(f[6].c_str()), line.substr(pos)});
        }
        return out;
    }

    // The engine's status line (every 30 ms while playing) starts with the
    // master clock in seconds: the time of the picture on screen.
    double PlayClock()
    {
        std::string out = ReadFile(kControl + "/stdout.log");
        size_t end = out.rfind('\r');
        if (end == std::string::npos)
            return -1;
        size_t begin = out.rfind('\r', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        const double clock = std::atof(out.substr(begin, end - begin).c_str());
        // A line printed before a file's first picture shows a clock never set
        // yet, which reads as the wall clock's seconds: no position in a clip.
        return clock > 1e6 ? -1 : clock;
    }

    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        std::istringstream in(ReadFile(kControl + "/events.log"));
        std::string line;
        while (std::getline(in, line))
            out.push_back(line);
        return out;
    }
    std::string Stderr() { return ReadFile(kControl + "/stderr.log"); }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    int serial_ = 0;
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The main window is "Wayloom", or "FILE — Wayloom" while a file is loaded.
bool IsMainWindowTitle(const std::string& title)
{
    return title == "Wayloom" || EndsWith(title, " \u2014 Wayloom");
}

class Acceptance : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        exe = kPrefix + "/bin/wayloom";
        // Installed once for the run's tests, as a user installs it, into a
        // prefix of our own.
        static bool installed = false;
        if (installed)
            return;
        ASSERT_EQ(Shell("rm -rf " + Quote(kRun) + " " + Quote(kShots) + " && mkdir -p " +
                        Quote(kRun) + " " + Quote(kShots) + " " + Quote(kHome)),
                  0);
        ASSERT_EQ(Shell(Quote(WAYLOOM_CMAKE) + " --install " + Quote(kBuild) + " --prefix " +
                        Quote(kPrefix) + " >" + Quote(kRun + "/install.log") + " 2>&1"),
                  0)
            << ReadFile(kRun + "/install.log");
        ASSERT_TRUE(Exists(exe));
        // The tile setting of the installed pages set to a tile service on
        // this machine that nobody serves: the run asks no outside server,
        // the map shows its outline, and the map needs the network (the
        // outline alone would not), so the offline page shows while it is down.
        const std::string tiles = kPrefix + "/share/wayloom/res/getscript.htm";
        const std::string url =
            "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/{z}/{x}/{y}.png";
        ASSERT_EQ(Shell("sed -i 's|tileUrl: \"[^\"]*\"|tileUrl: \"" + url + "\"|' " + Quote(tiles)),
                  0);
        ASSERT_NE(ReadFile(tiles).find("tileUrl: \"" + url + "\""), std::string::npos);
        installed = true;
    }

    // A screenshot of the whole screen, numbered in step order.
    void Shot(const std::string& name)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++shots);
        std::string path = kShots + "/" + number + "-" + name + ".png";
        EXPECT_EQ(Shell("import -window root " + Quote(path) + " 2>/dev/null"), 0) << path;
    }

    // The program must still run, and have shown no box but those allowed.
    void CheckHealthy(const std::string& step)
    {
        EXPECT_TRUE(app.Running()) << step << ": the program ended (status " << app.Poll() << ")\n"
                                   << app.Stderr();
        auto events = app.Events();
        for (size_t i = seen_events; i < events.size(); ++i) {
            const std::string& e = events[i];
            bool allowed = false;
            for (const auto& a : allowed_boxes)
                allowed = allowed || e.find(a) != std::string::npos;
            if (e.compare(0, 4, "FILE") == 0)
                allowed = true;
            EXPECT_TRUE(allowed) << step << ": unexpected message box: " << e;
        }
        seen_events = events.size();
        allowed_boxes.clear();
        std::string err = app.Stderr();
        for (const char* bad :
             {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
            EXPECT_EQ(err.find(bad), std::string::npos) << step << ": sanitizer report\n" << err;
    }

    // Keys into the dialog (xdotool key names).
    void Keys(const std::string& keys)
    {
        Shell("xdotool search --onlyvisible --name 'Wayloom$' windowfocus --sync key --delay 150 " +
              keys + " >/dev/null 2>&1");
    }
    // The menu's last item (退出): Up from the first wraps round to it.
    void LastMenuItem() { Keys("F10 Up Return"); }
    void MenuItem(int downs)
    {
        std::string keys = "F10";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        keys += " Return";
        Keys(keys);
    }

    bool FindWidget(const std::function<bool(const Widget&)>& match, Widget* out)
    {
        for (const auto& w : app.Widgets())
            if (IsMainWindowTitle(w.window) && match(w)) {
                *out = w;
                return true;
            }
        return false;
    }
    bool Button(const std::string& label, Widget* out)
    {
        return FindWidget(
            [&](const Widget& w) { return w.type == "GtkButton" && w.text == label && w.visible; },
            out);
    }
    // A real click of the pointer at (x, y) on the screen.
    void ClickAt(int x, int y)
    {
        Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
              " click 1 >/dev/null 2>&1");
    }
    void Click(const std::string& label)
    {
        Widget b;
        ASSERT_TRUE(Button(label, &b)) << "no button " << label;
        ClickAt(b.x + b.w / 2, b.y + b.h / 2);
    }
    std::string LabelText(bool elapsed)
    {
        Widget l;
        auto match = [&](const Widget& w) {
            return w.type == "GtkLabel" && w.text.size() >= 8 && w.text[2] == ':' &&
                   w.text[5] == ':' && (w.text.back() == '/') == elapsed;
        };
        return FindWidget(match, &l) ? l.text : "";
    }
    // The elapsed label's text as shown ("" when it is not on screen).
    std::string ElapsedShown()
    {
        Widget l;
        if (!FindWidget(
                [](const Widget& w) {
                    return w.type == "GtkLabel" && w.visible && EndsWith(w.text, "/");
                },
                &l))
            return "";
        return l.text;
    }

    bool WaitMapPage(int ms)
    {
        return WaitFor(
            [&] {
                return EndsWith(app.Uri(), "/baidumap.htm") && app.Eval("typeof map") == "object";
            },
            ms);
    }
    int Positions() { return std::atoi(app.Eval("String(positions.length)").c_str()); }
    bool WaitPlaying(const std::string& total, int ms)
    {
        return WaitFor([&] { return LabelText(false) == total && app.PlayClock() > 0.3; }, ms);
    }

    // The last drawn point against the file's track and the picture on screen:
    // it is a point of the track, at most one GPS interval behind the clock.
    void CheckLastPoint(const std::vector<TrackPoint>& track, const std::string& step)
    {
        double clock = app.PlayClock();
        std::string lng = app.Eval("String(positions[positions.length-1].lng)");
        std::string lat = app.Eval("String(positions[positions.length-1].lat)");
        double clock_after = app.PlayClock();
        ASSERT_FALSE(lng.empty()) << step;
        double x = std::atof(lng.c_str()), y = std::atof(lat.c_str());
        // A vehicle standing still repeats its coordinates: of the points
        // that match, the latest not after the picture counts.
        const TrackPoint* found = nullptr;
        for (const auto& p : track) {
            if (std::fabs(p.lng - x) >= 2e-6 || std::fabs(p.lat - y) >= 2e-6)
                continue;
            bool due = p.t <= clock_after + 0.05;
            bool found_due = found && found->t <= clock_after + 0.05;
            if (!found || (due && (!found_due || p.t > found->t)) ||
                (!due && !found_due && p.t < found->t))
                found = &p;
        }
        ASSERT_NE(found, nullptr) << step << ": the last drawn point " << lng << "," << lat
                                  << " is not in the file";
        double interval = track.size() > 1 ? track[1].t - track[0].t : 1.0;
        EXPECT_LE(found->t, clock_after + 0.05) << step << ": a point ahead of the picture";
        EXPECT_GE(found->t, clock - interval - 0.05)
            << step << ": last point at " << found->t << " s, picture at " << clock << " s";
        // The map is centred on its last point (both read at one moment:
        // the trace grows between two reads).
        const std::string centre_and_last = app.Eval(
            "map.getCenter().lng.toFixed(4) + ' ' + positions[positions.length-1].lng.toFixed(4)");
        const size_t space = centre_and_last.find(' ');
        ASSERT_NE(space, std::string::npos) << step << ": " << centre_and_last;
        EXPECT_EQ(centre_and_last.substr(0, space), centre_and_last.substr(space + 1)) << step;
    }
    // Points of the track due by the clock, after `from` seconds.
    static int DueBy(const std::vector<TrackPoint>& track, double from, double clock)
    {
        int n = 0;
        for (const auto& p : track)
            n += p.t >= from - 0.02 && p.t <= clock + 0.02;
        return n;
    }

    std::string exe;
    Program app;
    int shots = 0;
    size_t seen_events = 0;
    std::vector<std::string> allowed_boxes;
};
} // namespace

TEST_F(Acceptance, UserSession)
{
    const std::string first = Fixture("gps/novatek_1c.mp4");
    const std::string whole = Fixture("gps/nmea_box.mp4");
    const std::string second = Fixture("gps/novatek_interleaved.mp4");
    const auto track = TrackOf(first);
    ASSERT_GT(track.size(), 20u) << "no GPS track in " << first;
    const double interval = track[1].t - track[0].t;

    // 1. Start from an unrelated folder (no res/ there): the window and the map.
    const std::string elsewhere = kRun + "/elsewhere";
    ASSERT_TRUE(app.Start(exe, elsewhere));
    ASSERT_TRUE(WaitFor([&] { return !app.Widgets().empty() && !LabelText(false).empty(); }, 15000))
        << "no window\n"
        << app.Stderr();
    bool map_found = WaitMapPage(15000);
    EXPECT_TRUE(map_found)
        << "the installed program started elsewhere did not find its map page; it loaded \""
        << app.Uri() << "\"";
    Shot("started");
    if (!map_found) {
        // Go on from the installed data folder, whose res/ the current-folder
        // rule finds, so the rest of the run still says something.
        app.Kill();
        ASSERT_TRUE(app.Start(exe, kPrefix + "/share/wayloom"));
        ASSERT_TRUE(WaitMapPage(15000)) << app.Uri();
        Shot("started-in-data-folder");
    }
    EXPECT_EQ(Positions(), 0);
    CheckHealthy("start");

    // 2. Open a file from the menu: it plays, the seek group shows.
    WriteFile(kControl + "/file_answer", first + "\n");
    MenuItem(1);
    ASSERT_TRUE(WaitPlaying("00:03:00", 8000))
        << "no playback; total \"" << LabelText(false) << "\"\n"
        << app.Stderr();
    {
        auto events = app.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(),
                  "FILE\t" + first + "\t视频文件(*.mp4/3gp/avi/flv)|所有支持的视频|所有文件");
    }
    Shot("playing");
    CheckHealthy("open from the menu");

    // 3. The map follows the picture: the points grow with the clock.
    for (double at : {2.5, 7.2}) {
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() >= at; }, 8000))
            << "the clock stands at " << app.PlayClock();
        double clock = app.PlayClock();
        int n = Positions();
        int due = DueBy(track, 0, clock);
        EXPECT_GE(n, due - 2) << "at " << clock << " s";
        EXPECT_LE(n, due + 1) << "at " << clock << " s";
        CheckLastPoint(track, "following");
    }
    Shot("following");
    CheckHealthy("following");

    // 4. Seek with the bar: a click at its middle jumps to about half the duration.
    {
        Widget elapsed, bar;
        ASSERT_TRUE(FindWidget(
            [](const Widget& w) { return w.type == "GtkLabel" && EndsWith(w.text, "/"); },
            &elapsed));
        // The bar runs from the dialog's left edge to the elapsed label, on its row.
        ASSERT_TRUE(FindWidget(
            [&](const Widget& w) {
                return w.visible && w.type != "GtkLabel" && w.x + w.w <= elapsed.x + 2 &&
                       w.w > elapsed.w && w.y <= elapsed.y + elapsed.h / 2 &&
                       w.y + w.h >= elapsed.y + elapsed.h / 2 && w.h < 40;
            },
            &bar))
            << "no seek bar beside the elapsed label";
        ClickAt(bar.x + bar.w / 2, bar.y + bar.h / 2);
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > 80 && app.PlayClock() < 100; }, 5000))
            << "clock " << app.PlayClock() << " after a click at the bar's middle";
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > 91.5; }, 5000));
        CheckLastPoint(track, "after the bar seek");
        Shot("seek-bar");
    }
    CheckHealthy("seek bar");

    // 5. Fast forward and rewind: 5 s each way.
    {
        double before = app.PlayClock();
        Click("快进");
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > before + 3.5; }, 4000))
            << before << " -> " << app.PlayClock();
        EXPECT_LT(app.PlayClock(), before + 7.5);
        Sleep(1200);
        CheckLastPoint(track, "after fast forward");
        Shot("fast-forward");
        before = app.PlayClock();
        Click("快退");
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() < before - 3; }, 4000))
            << before << " -> " << app.PlayClock();
        EXPECT_GT(app.PlayClock(), before - 6.5);
        Sleep(1200);
        CheckLastPoint(track, "after rewind");
        Shot("rewind");
    }
    CheckHealthy("buttons");

    // 6. Pause: the clock and the trace stand still; play goes on.
    {
        Click("暂停");
        Sleep(500);
        double clock = app.PlayClock();
        int n = Positions();
        Sleep(1500);
        EXPECT_NEAR(app.PlayClock(), clock, 0.05) << "the clock ran while paused";
        EXPECT_EQ(Positions(), n) << "points drawn while paused";
        Shot("paused");
        Click("播放");
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > clock + 1; }, 4000))
            << "no playback after 播放";
    }
    CheckHealthy("pause");

    // 6a. A click in the picture pauses, as the pause button does; another resumes.
    {
        Widget video{};
        for (const auto& w : app.Widgets())
            if (w.type == "GtkDrawingArea" && w.visible && w.w * w.h > video.w * video.h)
                video = w;
        ASSERT_GT(video.w * video.h, 0) << "no video area";
        ClickAt(video.x + video.w / 2, video.y + video.h / 2);
        Sleep(500);
        double clock = app.PlayClock();
        Sleep(1500);
        EXPECT_NEAR(app.PlayClock(), clock, 0.05) << "a click in the picture did not pause";
        Shot("video-click-paused");
        ClickAt(video.x + video.w / 2, video.y + video.h / 2);
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > clock + 1; }, 4000))
            << "a second click in the picture did not resume";
    }
    CheckHealthy("video click");

    // 6b. The keyboard: the right arrow key seeks 5 s on.
    {
        double before = app.PlayClock();
        Keys("Right");
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > before + 3.5; }, 4000))
            << "the right arrow key did not seek: " << before << " -> " << app.PlayClock();
        EXPECT_LT(app.PlayClock(), before + 7.5);
        Sleep(1200);
        CheckLastPoint(track, "after the arrow key");
        Shot("key-seek");
    }
    CheckHealthy("keyboard");

    // 7. Clear the track: the page's trace empties, then grows from the next point.
    {
        Click("清除轨迹");
        // Playback goes on, so the next point may follow at once.
        ASSERT_TRUE(WaitFor([&] { return Positions() <= 1; }, 3000)) << Positions();
        EXPECT_LE(std::atoi(app.Eval("String(curve.length)").c_str()), 1);
        Shot("cleared");
        double clock = app.PlayClock();
        ASSERT_TRUE(WaitFor([&] { return Positions() >= 2; }, 5000));
        EXPECT_LE(Positions(), DueBy(track, clock - interval, app.PlayClock()) + 1);
    }
    CheckHealthy("clear track");

    // 8. Stop, then show a whole track only: every point, one line, not played.
    {
        Click("停止");
        // The seek group is reset and stays in its place.
        ASSERT_TRUE(WaitFor([&] { return ElapsedShown() == "00:00:00/"; }, 5000))
            << "the seek group was not reset after 停止: " << ElapsedShown();
        Click("清除轨迹");
        ASSERT_TRUE(WaitFor([&] { return Positions() == 0; }, 3000));
        const auto whole_track = TrackOf(whole);
        WriteFile(kControl + "/file_answer", whole + "\n");
        allowed_boxes = {"GPS轨迹已经加载完成！"};
        Click("仅显示轨迹");
        ASSERT_TRUE(
            WaitFor([&] { return Positions() == static_cast<int>(whole_track.size()); }, 8000))
            << Positions() << " of " << whole_track.size();
        ASSERT_TRUE(WaitFor([&] { return app.Eval("String(curve.length)") == "1"; }, 3000));
        bool alerted = WaitFor(
            [&] {
                for (const auto& e : app.Events())
                    if (e.find("GPS轨迹已经加载完成！") != std::string::npos)
                        return true;
                return false;
            },
            3000);
        EXPECT_TRUE(alerted) << "no alert after the whole track";
        EXPECT_EQ(ElapsedShown(), "00:00:00/") << "show track only started playback";
        Shot("whole-track");
    }
    CheckHealthy("show track only");

    // 9. The network goes: the offline page; show-track-only refuses; it comes back.
    {
        WriteFile(kControl + "/network", "down\n");
        ASSERT_TRUE(WaitFor([&] { return EndsWith(app.Uri(), "/offline.htm"); }, 15000))
            << app.Uri();
        Sleep(500);
        Shot("offline");
        allowed_boxes = {"网络已断开，请连接网络！"};
        size_t before = app.Events().size();
        Click("仅显示轨迹");
        ASSERT_TRUE(WaitFor([&] { return app.Events().size() > before; }, 3000))
            << "no refusal offline";
        EXPECT_NE(app.Events().back().find("网络已断开，请连接网络！"), std::string::npos)
            << app.Events().back();
        CheckHealthy("offline");
        WriteFile(kControl + "/network", "up\n");
        ASSERT_TRUE(WaitMapPage(15000)) << app.Uri();
        EXPECT_EQ(Positions(), 0) << "the map page came back with points";
        Shot("online-again");
    }
    CheckHealthy("network back");

    // 10. Play, then open a second file while playing: it starts from 0.
    {
        Click("播放"); // plays the file shown as a track
        ASSERT_TRUE(WaitPlaying("00:03:00", 8000));
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > 2; }, 5000));
        const auto second_track = TrackOf(second);
        WriteFile(kControl + "/file_answer", second + "\n");
        MenuItem(1);
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() < 1.5; }, 5000))
            << "the second file did not start";
        ASSERT_TRUE(WaitFor([&] { return app.PlayClock() > 2.5; }, 5000));
        EXPECT_EQ(LabelText(false), "00:03:00");
        if (!second_track.empty())
            CheckLastPoint(second_track, "second file");
        Shot("second-file");
    }
    CheckHealthy("second file");

    // 11. Exit from the menu: the question is answered OK; the program ends cleanly.
    allowed_boxes = {"确定要退出吗？"};
    size_t before = app.Events().size();
    LastMenuItem(); // 退出
    EXPECT_TRUE(WaitFor([&] { return app.Events().size() > before; }, 5000)) << "no exit question";
    int status = app.WaitExit(15000);
    EXPECT_EQ(status, 0) << "exit status (-2: hung)\n" << app.Stderr();
    Shot("exited");
    auto events = app.Events();
    for (size_t i = before; i < events.size(); ++i)
        EXPECT_NE(events[i].find("确定要退出吗？"), std::string::npos)
            << "unexpected message box: " << events[i];
    std::string err = app.Stderr();
    for (const char* bad : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(err.find(bad), std::string::npos) << "sanitizer report at exit\n" << err;
}

TEST_F(Acceptance, InstalledTreeHasWhatADesktopNeeds)
{
    // The pages with their script libraries, the bitmaps, the desktop entry,
    // the icon and the manual page, where a desktop and `man` look.
    for (const char* f :
         {"share/wayloom/res/baidumap.htm", "share/wayloom/res/offline.htm",
          "share/wayloom/res/getscript.htm", "share/wayloom/res/CurveLine.min.js",
          "share/wayloom/res/leaflet/leaflet.js", "share/wayloom/res/basemap/world-110m.js",
          "share/wayloom/res/141.bmp", "share/wayloom/res/146.bmp", "share/wayloom/res/149.bmp",
          "share/applications/wayloom.desktop", "share/icons/hicolor/scalable/apps/wayloom.svg",
          "share/man/man1/wayloom.1"})
        EXPECT_TRUE(Exists(kPrefix + "/" + f)) << f;
    const std::string desktop = ReadFile(kPrefix + "/share/applications/wayloom.desktop");
    for (const char* type : {"video/mp4", "video/3gpp", "video/x-msvideo", "video/x-flv"})
        EXPECT_NE(desktop.find(type), std::string::npos) << type;
    if (Shell("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        EXPECT_EQ(Shell("desktop-file-validate " +
                        Quote(kPrefix + "/share/applications/wayloom.desktop")),
                  0);
    }
    // The manual page names the folder this build looks in, no placeholder.
    const std::string man = ReadFile(kPrefix + "/share/man/man1/wayloom.1");
    EXPECT_EQ(man.find('@'), std::string::npos);
    EXPECT_EQ(Shell(Quote(exe) + " --help >/dev/null"), 0);
}
