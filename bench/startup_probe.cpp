// Start-up probe: runs a command and measures the time from its start to the
// first picture on screen, seen as a patch of the clip's colour (pure magenta)
// in the X server's root window. Built and run by bench/startup.sh.
//   startup_probe RUNS -- COMMAND ARGS...
// Prints one line per run and the median, in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// True when at least `need` sampled pixels of the screen are magenta.
bool MagentaOnScreen(Display* d, int w, int h, int need)
{
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img)
        return false;
    int found = 0;
    for (int y = 0; y < h && found < need; y += 8)
        for (int x = 0; x < w && found < need; x += 8) {
            unsigned long p = XGetPixel(img, x, y);
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 200 && g < 60 && b > 200)
                ++found;
        }
    XDestroyImage(img);
    return found >= need;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[2], "--")) {
        std::fprintf(stderr, "usage: startup_probe RUNS -- COMMAND ARGS...\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup_probe: no display\n");
        return 1;
    }
    int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    double grab0 = NowMs();
    MagentaOnScreen(d, w, h, 1 << 30);
    double grab = NowMs() - grab0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        std::fflush(stdout);
        double t0 = NowMs();
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("startup_probe: fork");
            break;
        }
        if (pid == 0) {
            setpgid(0, 0);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(126);
            execvp(argv[3], argv + 3);
            _exit(127);
        }
        double seen = -1;
        while (NowMs() - t0 < 10000) {
            if (MagentaOnScreen(d, w, h, 40)) {
                seen = NowMs() - t0;
                break;
            }
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                break;
            }
        }
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::printf("  run %d: %s%.0f ms\n", run + 1, seen < 0 ? "no picture, " : "",
                    seen < 0 ? 0.0 : seen);
        if (seen >= 0)
            times.push_back(seen);
        usleep(300 * 1000);
    }
    XCloseDisplay(d);
    if (times.empty()) {
        std::printf("median: none\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("median: %.0f ms (screen grab %.0f ms each, the resolution of the probe)\n",
                times[times.size() / 2], grab);
    return 0;
}
