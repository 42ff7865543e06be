// The engine's one reporting channel: which levels reach standard error, that
// lines written by many threads at once arrive whole, and that boxes go to the
// window the engine reports to (or, with none, to standard error).
#include "engine_log.h"
#include "engine_record.h"
#include "engine_test_support.h"
#include "player_messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stderr_capture.h"

namespace
{

using wayloom_test::CaptureStderr;

TEST(EngineLog, OnlyLevelsAtOrAboveTheOneInForceArePrinted)
{
    struct Case {
        EngineLogLevel least;
        const char* printed;
    };
    // The level in force is itself printed: with Warning, the error and the warning come out and
    // the info line does not. The formats for error and info have no newline, so the expected text
    // also shows that one is added.
    const Case cases[] = {
        {EngineLogLevel::Info, "error 1\nwarning 2\ninfo 3\n"},
        {EngineLogLevel::Warning, "error 1\nwarning 2\n"},
        {EngineLogLevel::Error, "error 1\n"},
    };
    for (const Case& c : cases) {
        engine_log_set_level(c.least);
        const std::string out = CaptureStderr([] {
            engine_log(EngineLogLevel::Error, "error %d", 1);
            engine_log(EngineLogLevel::Warning, "warning %d\n",
                       2); // its own newline kept, not doubled
            engine_log(EngineLogLevel::Info, "%s %d", "info", 3);
        });
        EXPECT_EQ(out, c.printed) << static_cast<int>(c.least);
    }
    // The level outlives this test and no fixture resets it here; the next test logs at Info and
    // would lose its lines if Error stayed in force.
    engine_log_set_level(EngineLogLevel::Info);
}

TEST(EngineLog, LinesOfManyThreadsArriveWhole)
{
    constexpr int kThreads = 8, kLines = 300;
    const std::string out = CaptureStderr([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                // Thread 0 writes 200 times 'a', thread 7 200 times 'h', so a piece of another
                // thread's line shows up as a wrong letter.
                const std::string body(200, char('a' + t));
                for (int i = 0; i < kLines; ++i)
                    engine_log(EngineLogLevel::Info, "%d %s %d", t, body.c_str(), i);
            });
        // Joined inside the capture, so that every line is written before the callback returns.
        for (std::thread& th : threads)
            th.join();
    });
    std::istringstream in(out);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        int t = -1, i = -1;
        char body[256] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %255s %d", &t, body, &i), 3) << line;
        // The letter expected below is worked out from t, so t must be a real thread number first.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(std::string(body), std::string(200, char('a' + t))) << line;
    }
    // 8 threads with 300 lines each make 2400; a lost line or two run together would lower the
    // count.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(EngineLog, AnOverlongTextIsCutToOneLine)
{
    const std::string out = CaptureStderr(
        [] { engine_log(EngineLogLevel::Error, "%s", std::string(5000, 'x').c_str()); });
    // On empty output, size() - 1 below would wrap around.
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), 1024u);
    // The first newline is also the last character, so the cut text still ends its line.
    EXPECT_EQ(out.find('\n'), out.size() - 1);
}

TEST(EngineLog, BoxesAreAskedOfTheWindowOrPrintedWithoutOne)
{
    RecordingWindow window;
    PlayerWindow* const before = engine.player_window;
    engine.player_window = &window;
    const std::string with_window = CaptureStderr([] {
        engine_message_box("不支持的视频格式");
        engine_open_failed_box("/clips/a.mp4", "no such file"); // the window's own box
    });
    engine.player_window = nullptr;
    const std::string without = CaptureStderr([] {
        engine_message_box("打开媒体文件失败！");
        engine_open_failed_box("/clips/a.mp4", "no such file");
    });
    // Put back before the checks, since the window is a local of this test and the engine's
    // pointer would outlive it.
    engine.player_window = before;
    EXPECT_EQ(window.messages(), (std::vector<std::string>{"不支持的视频格式", MSG_OPEN_FAILED}));
    EXPECT_EQ(with_window, "/clips/a.mp4: no such file\n"); // the box does not say why
    EXPECT_EQ(without, "打开媒体文件失败！\n/clips/a.mp4: no such file\n");
}

} // namespace
