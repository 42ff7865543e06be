// A clip that is still being written (a camera's recording, copied while it
// records): the engine keeps the duration the clip had when it was opened, so
// the telemetry line says that the clip is still being written.
#include "main_window_harness.h"

#include <fstream>
#include <iterator>
#include "tests/support/scratch_folder.h"

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "hh:mm:ss" (or "hh:mm:ss/") as seconds.
int Seconds(const std::string& text)
{
    int h = 0, m = 0, s = 0;
    return std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

class GrowingClipTest : public MainWindowTest
{
};

TEST_F(GrowingClipTest, TheLineSaysTheClipIsStillBeingWritten)
{
    const std::string whole = ReadAll(Fixture("media/growing_12s.ts"));
    ASSERT_GT(whole.size(), 188u * 40);
    const std::string dir = wayloom_test::MakeTempDir(), path = dir + "/recording.ts";
    // A quarter of it on disk when it is opened (whole transport packets).
    const size_t first = whole.size() / 4 / 188 * 188;
    std::ofstream(path, std::ios::binary).write(whole.data(), std::streamsize(first));
    OpenThroughMenu(path);
    ASSERT_TRUE(Wait([&] { return State() == PLAY_STATE_PLAYING && Visible(IDC_SEEK_BAR); }));
    const int opened_total = Seconds(Text(IDC_TOTAL));
    ASSERT_GE(opened_total, 0);
    ASSERT_LT(opened_total, 9) << "opened with a quarter of 12 s";
    PumpMessagesFor(300);
    EXPECT_EQ(Text(IDC_TELEMETRY).find("仍在写入"), std::string::npos) << "not grown yet";
    // The camera writes on.
    std::ofstream grow(path, std::ios::binary | std::ios::app);
    grow.write(whole.data() + first, std::streamsize(whole.size() - first));
    grow.close();
    ASSERT_TRUE(Wait(
        [&] {
            return Text(IDC_TELEMETRY).find("该片段仍在写入中") != std::string::npos ||
                   State() == PLAY_STATE_STOPPED;
        },
        10000));
    EXPECT_NE(Text(IDC_TELEMETRY).find("该片段仍在写入中"), std::string::npos)
        << Text(IDC_TELEMETRY);
    Screenshot("growing_clip");
    Click(IDC_STOP);
    EXPECT_TRUE(WaitStopped());
    wayloom_test::RemoveTree(dir);
}

} // namespace
