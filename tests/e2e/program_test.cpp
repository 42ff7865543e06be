// The wayloom program itself, started as a user starts it, on the private X
// server: its command line, a file given on the command line played in the
// window, and the way out by the keyboard.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hostile_media_names.h"
#include "tests/support/phone_track.h"
#include "tests/support/shell_output.h"
#include "tests/support/scratch_folder.h"

namespace
{
std::string Program()
{
    return std::string(WAYLOOM_PROGRAM);
}
std::string Fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}

// Runs a shell command; its standard output, and its exit status in *status.
std::string Shell(const std::string& cmd, int* status)
{
    return wayloom_test::ShellOutput(cmd, status);
}

// A folder holding a copy of the program with, in res/ beside it, a copy of
// the map pages with the tile service switched off (the page then draws its
// built-in outline), so the program never reaches the internet: the program's
// own pages come before any other. Made once.
const std::string& PagesFolder()
{
    static std::string dir = [] {
        std::string d = wayloom_test::MakeScratchFolder("e2e");
        int st = 0;
        Shell("cp '" + std::string(WAYLOOM_PROGRAM) + "' '" + d + "/wayloom' && cp -r '" +
                  std::string(WAYLOOM_RES_DIR) + "' '" + d +
                  "/res' && sed -i 's|tileUrl: \"[^\"]*\"|tileUrl: \"\"|' '" + d +
                  "/res/getscript.htm'",
              &st);
        EXPECT_EQ(st, 0);
        return d;
    }();
    static struct Remove {
        ~Remove() { wayloom_test::RemoveTree(dir); }
    } remove_at_exit;
    return dir;
}

// Starts the copy of the program in the background in its folder with
// `args`, its standard error into `errors` when given; returns its pid.
pid_t StartWith(const std::vector<std::string>& args, const std::string& errors = "")
{
    const std::string& folder = PagesFolder();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen("/dev/null", "w", stdout);
        if (!errors.empty())
            freopen(errors.c_str(), "w", stderr);
        std::string prog = folder + "/wayloom";
        std::vector<char*> argv{const_cast<char*>(prog.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

pid_t Start(const std::string& file, const std::string& errors = "")
{
    return StartWith({file}, errors);
}

// Waits for the process to end, at most ms; its exit status, or -1 (killed then).
int WaitExit(pid_t pid, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid)
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// The X window id of the dialog, polled for at most ms; "" if none.
std::string FindWindow(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int st = 0;
        std::string id =
            Shell("xdotool search --onlyvisible --name 'Wayloom$' 2>/dev/null | head -1", &st);
        if (!id.empty()) {
            while (!id.empty() && (id.back() == '\n'))
                id.pop_back();
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// The ids of the visible top-level windows now.
std::vector<std::string> VisibleWindows()
{
    int st = 0;
    std::string ids = Shell("xdotool search --onlyvisible --name '.' 2>/dev/null", &st);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < ids.size()) {
        size_t nl = ids.find('\n', pos);
        std::string id = ids.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? ids.size() : nl + 1;
        if (!id.empty())
            out.push_back(id);
    }
    return out;
}

// A window that was not in `before` (a message box that opened), polled for
// at most ms; "" if none.
// Whether the window is a menu's popup (override-redirect), not a dialog.
bool IsPopup(const std::string& id)
{
    int st = 0;
    return Shell("xwininfo -id " + id + " 2>/dev/null", &st).find("Override Redirect State: yes") !=
           std::string::npos;
}

// A dialog or box shown since `before`, polled for at most ms; "" if none.
// The menu's popups are passed over: they carry the program's name too.
std::string NewWindow(const std::vector<std::string>& before, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& id : VisibleWindows())
            if (std::find(before.begin(), before.end(), id) == before.end() && !IsPopup(id))
                return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// The menu popups shown since `before`.
std::vector<std::string> NewPopups(const std::vector<std::string>& before)
{
    std::vector<std::string> out;
    for (const auto& id : VisibleWindows())
        if (std::find(before.begin(), before.end(), id) == before.end() && IsPopup(id))
            out.push_back(id);
    return out;
}

// Whether the window has gone from the screen, polled for at most ms.
bool WindowGone(const std::string& id, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto now = VisibleWindows();
        if (std::find(now.begin(), now.end(), id) == now.end())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Mean brightness of the left third of the window (the video area) in a
// screenshot kept in the build tree.
double VideoBrightness(const std::string& window, const std::string& shot)
{
    int st = 0;
    std::string dir = std::string(WAYLOOM_BINARY_DIR) + "/tests/e2e/artefacts";
    Shell("mkdir -p '" + dir + "'", &st);
    std::string path = dir + "/" + shot + ".png";
    Shell("import -window " + window + " '" + path + "' 2>/dev/null", &st);
    if (st != 0)
        return -1;
    std::string v = Shell("convert '" + path +
                              "' -crop 33%x70%+20+40 -colorspace Gray -format '%[fx:mean]' info:",
                          &st);
    return v.empty() ? -1 : std::atof(v.c_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under /tmp, removed with the object.
struct TempDir {
    wayloom_test::ScratchFolder folder{"e2e-files"};
    const std::string& path = folder.path();
};
} // namespace

TEST(Program, CommandLine)
{
    int st = -1;
    std::string help = Shell("'" + Program() + "' --help", &st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(help.find("usage: wayloom [FILE]"), std::string::npos) << help;
    EXPECT_NE(help.find("Ctrl+O"), std::string::npos) << "the keys are listed: " << help;
    std::string version = Shell("'" + Program() + "' --version", &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(version.rfind("wayloom ", 0), 0u) << version;
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    std::string unknown = Shell("'" + Program() + "' --no-such-option 2>&1", &st);
    EXPECT_EQ(st, 2);
    EXPECT_NE(unknown.find("unknown option: --no-such-option"), std::string::npos) << unknown;
    Shell("'" + Program() + "' --console 2>/dev/null", &st);
    EXPECT_EQ(st, 2);
    Shell("'" + Program() + "' --console a b 2>/dev/null", &st);
    EXPECT_EQ(st, 2);
    // The engine's console mode stays reachable.
    std::string console = Shell("SDL_AUDIODRIVER=dummy '" + Program() + "' --console '" +
                                    Fixture("media/h264_aac_25.mp4") + "' 2>&1",
                                &st);
    EXPECT_EQ(st, 0) << console;
    // The per-picture telemetry export: a header and a row per picture.
    std::string csv =
        Shell("'" + Program() + "' --export-csv '" + Fixture("gps/novatek_1b.mp4") + "'", &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(
        csv.rfind("frame,time_s,utc,latitude,longitude,speed_mps,course_deg,altitude_m,fix_index\n",
                  0),
        0u)
        << csv.substr(0, 200);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1801);
    // The accelerometer export: a header and a row per reading; a file
    // without readings writes nothing, says so and ends with status 1.
    std::string accel =
        Shell("'" + Program() + "' --export-accel '" + Fixture("gps/camm3.mp4") + "'", &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(accel.rfind("time_s,x_g,y_g,z_g\n0.000000,", 0), 0u) << accel.substr(0, 200);
    EXPECT_EQ(std::count(accel.begin(), accel.end(), '\n'), 1801);
    const std::string bare = Fixture("gps/gps_base.mp4");
    std::string none = Shell("'" + Program() + "' --export-accel '" + bare + "' 2>/dev/null", &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(none, "");
    std::string said =
        Shell("'" + Program() + "' --export-accel '" + bare + "' 2>&1 >/dev/null", &st);
    EXPECT_NE(said.find(bare), std::string::npos) << said;
    Shell("'" + Program() + "' --export-accel a b 2>/dev/null", &st);
    EXPECT_EQ(st, 2);
}

// --console refuses what it cannot play, naming the file and the reason, and
// ends with status 1: nothing blocks, nothing else is played instead.
TEST(Program, ConsolePlaysOnlyTheLocalFileItIsGiven)
{
    TempDir dir;
    const std::string clip = Fixture("media/h264_aac_25.mp4");
    int st = 0;
    // A path of 600 bytes whose first 499 name another clip.
    std::string folder = dir.path;
    while (folder.size() < 470) {
        folder += "/" + std::string(std::min<size_t>(100, 475 - folder.size()), 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    }
    const std::string cut = folder + "/" + std::string(499 - folder.size() - 1, 'x');
    ASSERT_EQ(cut.size(), 499u);
    Shell("cp '" + clip + "' '" + cut + "'", &st);
    const std::string long_path = cut + std::string(101, 'y');
    Shell("mkfifo '" + dir.path + "/fifo.mp4' && cp '" + clip + "' '" + dir.path + "/pipe:0.mp4'",
          &st);
    ASSERT_EQ(st, 0);
    struct Case {
        const char* what;
        std::string command;
        int status;
        std::string error; // a line of standard error
    } cases[] = {
        {"600-byte path", "'" + Program() + "' --console '" + long_path + "'", 1,
         "wayloom: 文件路径太长，无法打开该文件！"},
        {"missing file", "'" + Program() + "' --console '" + dir.path + "/missing.mp4'", 1,
         dir.path + "/missing.mp4: no such file"},
        {"FIFO", "'" + Program() + "' --console '" + dir.path + "/fifo.mp4'", 1,
         dir.path + "/fifo.mp4: not a regular file"},
        {"a file named pipe:0.mp4",
         "cd '" + dir.path + "' && '" + Program() + "' --console 'pipe:0.mp4' </dev/null", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No display: the console only opens the file and reports.
        std::string out = Shell("env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 60 sh -c \"" +
                                    c.command + "\" 2>&1",
                                &st);
        EXPECT_EQ(st, c.status) << out;
        EXPECT_NE(out.find(c.error + "\n"), std::string::npos) << out;
    }
}

// The exports open only local files, as a user runs them from a shell in the
// folder: one line naming the file and why, status 1, and at once (standard
// input is never read, nothing waits on a FIFO).
TEST(Program, ExportsOpenOnlyLocalFiles)
{
    wayloom_test::HostileMediaNames hostile;
    ASSERT_TRUE(hostile.Ready());
    for (const char* option : {"--export-csv", "--export-gpx"}) {
        for (const wayloom_test::HostileMediaName& name : hostile.Names()) {
            SCOPED_TRACE(std::string(option) + ": " + name.what);
            int st = 0;
            const std::string out =
                Shell("cd '" + hostile.Folder() + "' && timeout 60 '" + Program() + "' " + option +
                          " '" + name.path + "' </dev/null 2>&1",
                      &st);
            EXPECT_EQ(st, 1);
            // A folder is a dash cam's card to --export-gpx, here one without video.
            const bool card = std::string(option) == "--export-gpx" &&
                              name.path == hostile.Folder() + "/folder.mp4";
            EXPECT_EQ(out, card ? "wayloom: no video to read in " + name.path + "\n"
                                : "wayloom: cannot read " + name.path + ": " + name.reason + "\n");
        }
    }
}

// Every export says what failed when its output cannot be written, and ends
// with status 3.
TEST(Program, ExportsSayWhenTheirOutputIsFull)
{
    TempDir card;
    int st = 0;
    Shell("cp '" + Fixture("gps/novatek_1b.mp4") + "' '" + card.path + "/'", &st);
    ASSERT_EQ(st, 0);
    const std::string clip = Fixture("gps/novatek_1b.mp4");
    const struct {
        const char* what;
        std::string words;
        std::string line;
    } cases[] = {
        {"one file's GPX", "--export-gpx '" + clip + "'",
         "wayloom: cannot write the GPX track: No space left on device"},
        {"a card's trips", "--export-gpx '" + card.path + "'",
         "wayloom: cannot write the GPX track: No space left on device"},
        {"several files' trips", "--export-gpx '" + clip + "' '" + clip + "'",
         "wayloom: cannot write the GPX track: No space left on device"},
        {"the CSV", "--export-csv '" + clip + "'",
         "wayloom: cannot write the CSV: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = Shell("'" + Program() + "' " + c.words + " 2>&1 >/dev/full", &st);
        EXPECT_EQ(st, 3);
        EXPECT_NE(err.find(c.line + "\n"), std::string::npos) << err;
    }
}

TEST(Program, PlaysTheFileGivenOnTheCommandLineAndEndsOnEscape)
{
    pid_t pid = Start(Fixture("media/h264_aac_25.mp4"));
    ASSERT_GT(pid, 0);
    std::string window = FindWindow(10000);
    ASSERT_FALSE(window.empty()) << "no Wayloom window";
    // The file plays at once: a picture in the video area within moments.
    bool picture = false;
    for (int i = 0; i < 30 && !picture; ++i) {
        picture = VideoBrightness(window, "program_playing") > 0.05;
        if (!picture)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(picture);
    int st = 0;
    Shell("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null", &st);
    EXPECT_EQ(WaitExit(pid, 30000), 0);
}

TEST(Program, StaysAfterTheEndOfTheFileAndEndsOnEnter)
{
    // The clip ends by itself; the window stays, with the controls reset,
    // and still answers the keyboard: Enter with no push button focused ends
    // it without the question.
    pid_t pid = Start(Fixture("media/h264_only_25.mp4"));
    ASSERT_GT(pid, 0);
    std::string window = FindWindow(10000);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(2600)); // past the 2 s clip's end
    int st = 0;
    Shell("xdotool windowfocus --sync " + window + " key Return 2>/dev/null", &st);
    EXPECT_EQ(WaitExit(pid, 30000), 0);
}

TEST(Program, RealBoxesTheEngineFailureAndTheExitQuestion)
{
    std::vector<std::string> before = VisibleWindows();
    // A file that cannot be played: the engine's box, shown for real.
    pid_t pid = Start(Fixture("media/not_media.mp4"));
    ASSERT_GT(pid, 0);
    std::string window = FindWindow(10000);
    ASSERT_FALSE(window.empty());
    before.push_back(window);
    std::string box = NewWindow(before, 8000);
    ASSERT_FALSE(box.empty()) << "no message box";
    int st = 0;
    Shell("xdotool windowfocus --sync " + box + " key Return 2>/dev/null", &st);
    EXPECT_TRUE(WindowGone(box, 5000)) << "the box stayed";

    // 退出 from the menu asks; Escape (Cancel) keeps the program.
    auto ask = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::string> open = VisibleWindows();
            Shell("xdotool windowfocus --sync " + window +
                      // Up from the menu's first item wraps round to its last, 退出.
                      " key F10 sleep 0.3 key Up sleep 0.2 key Return 2>/dev/null",
                  &st);
            std::string question = NewWindow(open, 5000);
            if (!question.empty())
                return question;
            // A key lost on a slow build leaves the menu open (or a submenu of
            // it): Escape until it has gone (one more would reach the window,
            // which ends on Escape), then try again.
            for (int k = 0; k < 4 && !NewPopups(open).empty(); ++k) {
                Shell("xdotool key Escape 2>/dev/null", &st);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        return std::string();
    };
    std::string question = ask();
    ASSERT_FALSE(question.empty()) << "no exit question";
    Shell("xdotool windowfocus --sync " + question + " key Escape 2>/dev/null", &st);
    // The answer is handled once the question has gone.
    EXPECT_TRUE(WindowGone(question, 5000)) << "the question stayed after Escape";
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended on Cancel";
    // And OK ends it.
    question = ask();
    ASSERT_FALSE(question.empty()) << "no exit question the second time";
    Shell("xdotool windowfocus --sync " + question + " key Return 2>/dev/null", &st);
    EXPECT_EQ(WaitExit(pid, 30000), 1) << "the file on the command line could not be played";
}

// A file named on the command line that cannot be played (or a folder with no
// video in it): the box, a line on standard error naming the file and why,
// and once the user has closed the window, exit status 1 (as the manual page
// says).
TEST(Program, AFileThatCannotBePlayedEndsWithStatusOne)
{
    TempDir dir;
    int st = 0;
    Shell("mkfifo '" + dir.path + "/fifo.mp4'", &st);
    struct Case {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"missing file", dir.path + "/MISSING.mp4", "no such file"},
        {"clip cut short", Fixture("gps/novatek_truncated.mp4"),
         "Invalid data found when processing input"},
        {"FIFO", dir.path + "/fifo.mp4", "not a regular file"},
        {"folder without video", dir.path + "/card", "no video files in it"},
    };
    Shell("mkdir '" + dir.path + "/card'", &st);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> before = VisibleWindows();
        const std::string errors = dir.path + "/stderr.txt";
        pid_t pid = Start(c.file, errors);
        ASSERT_GT(pid, 0);
        std::string window = FindWindow(10000);
        ASSERT_FALSE(window.empty());
        before.push_back(window);
        std::string box = NewWindow(before, 8000);
        ASSERT_FALSE(box.empty()) << "no message box";
        Shell("xdotool windowfocus --sync " + box + " key Return 2>/dev/null", &st);
        // The box goes; then Escape closes the window without the question.
        for (int i = 0; i < 100; ++i) {
            auto now = VisibleWindows();
            if (std::find(now.begin(), now.end(), box) == now.end())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Shell("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null", &st);
        EXPECT_EQ(WaitExit(pid, 30000), 1);
        const std::string err = ReadFile(errors);
        EXPECT_NE(err.find(c.file + ": " + c.reason + "\n"), std::string::npos) << err;
    }
}

// A tile folder whose tiles block when read (FIFOs): the map shows without
// them, the reason goes to standard error, and closing the window ends the
// program; no tile worker holds it.
TEST(Program, ClosingTheWindowEndsItWhateverTheTileFolderHolds)
{
    TempDir dir;
    int st = 0;
    // One file for all the tiles of a level, each of them a FIFO.
    for (int z = 0; z <= 19; ++z)
        Shell("mkfifo '" + dir.path + "/level" + std::to_string(z) + ".png'", &st);
    const std::string errors = dir.path + "/stderr.txt";
    pid_t pid = StartWith({"--tiles", dir.path + "/level{z}.png"}, errors);
    ASSERT_GT(pid, 0);
    std::string window = FindWindow(10000);
    ASSERT_FALSE(window.empty());
    // The map has asked for its tiles and been told why there are none.
    bool told = false;
    for (int i = 0; i < 300 && !told; ++i) {
        told = ReadFile(errors).find(".png: not a regular file") != std::string::npos;
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(told) << ReadFile(errors);
    VideoBrightness(window, "program_fifo_tiles");
    Shell("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null", &st);
    EXPECT_EQ(WaitExit(pid, 30000), 0);
}

// --track before a file: the window plays the clip without GPS with the
// phone's fixes as its track, and says so on standard error.
TEST(Program, PlaysAClipWithTheTrackGivenOnTheCommandLine)
{
    TempDir dir;
    const std::string track = dir.path + "/phone.gpx";
    std::ofstream(track) << wayloom_test::PhoneTrack(wayloom_test::PhoneFormat::kGpx, 14);
    const std::string clip = Fixture("media/no_gps_dated.mp4");
    const std::string errors = dir.path + "/stderr.txt";
    pid_t pid = StartWith({"--track", track, clip}, errors);
    ASSERT_GT(pid, 0);
    std::string window = FindWindow(10000);
    ASSERT_FALSE(window.empty()) << "no Wayloom window";
    const std::string line =
        "wayloom: " + track + ": 21 fixes for " + clip +
        ", its start 2024-03-09T14:30:00.000Z (the camera's clock read as UTC)";
    bool told = false;
    for (int i = 0; i < 200 && !told; ++i) {
        told = ReadFile(errors).find(line + "\n") != std::string::npos;
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(told) << ReadFile(errors);
    int st = 0;
    Shell("xdotool windowfocus --sync " + window + " key Escape 2>/dev/null", &st);
    EXPECT_EQ(WaitExit(pid, 30000), 0);
}
