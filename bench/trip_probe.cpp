// Clip-to-clip gap probe: runs a player on clips of alternating flat colours
// (red, blue, red, ...) and watches the X server's root window: the gap of a
// switch is the time from the last look that saw the old clip's colour to the
// first that saw the new one's. Built and run by bench/trip.sh.
//   trip_probe SECONDS -- COMMAND ARGS...
// Prints each gap, then the median and the worst, in milliseconds; the
// command is stopped after SECONDS.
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

// 'r' or 'b' when enough sampled pixels are of that clip colour, else 0.
char ClipColour(Display* d, int w, int h)
{
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    int red = 0, blue = 0;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) {
            unsigned long p = XGetPixel(img, x, y);
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 180 && g < 70 && b < 70)
                ++red;
            if (b > 180 && g < 70 && r < 70)
                ++blue;
        }
    XDestroyImage(img);
    const int need = 50;
    if (red >= need && red > blue)
        return 'r';
    if (blue >= need && blue > red)
        return 'b';
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[2], "--")) {
        std::fprintf(stderr, "usage: trip_probe SECONDS -- COMMAND ARGS...\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "trip_probe: no display\n");
        return 1;
    }
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("trip_probe: fork");
        return 1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    const double start = NowMs();
    char shown = 0;
    double last_seen = 0;
    std::vector<double> gaps;
    while (NowMs() - start < seconds * 1000) {
        const char c = ClipColour(d, w, h);
        const double now = NowMs();
        if (c) {
            if (shown && c != shown) {
                gaps.push_back(now - last_seen);
                std::printf("gap: %.0f ms\n", now - last_seen);
                std::fflush(stdout);
            }
            shown = c;
            last_seen = now;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
    }
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (gaps.empty()) {
        std::printf("switches: 0\n");
        return 1;
    }
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    std::printf("switches: %zu\nmedian: %.0f ms\nworst: %.0f ms\n", gaps.size(),
                sorted[sorted.size() / 2], sorted.back());
    return 0;
}
