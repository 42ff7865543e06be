// The window opens the playing file twice beside the engine: the telemetry
// worker reads its track, Ctrl+S decodes its picture again. Given a name no
// open may read, both return at once (standard input is never read, nothing
// waits on a FIFO, nothing is fetched), and the still says which file and why.
#include <gtest/gtest.h>

#include <string>

#include "still_capture.h"
#include "telemetry_line.h"
#include "tests/support/hostile_media_names.h"

TEST(MediaOpens, TelemetryAndStillRefuseWhatIsNoLocalFile)
{
    wayloom_test::HostileMediaNames hostile;
    ASSERT_TRUE(hostile.Ready());
    for (const wayloom_test::HostileMediaName& name : hostile.Names()) {
        SCOPED_TRACE(name.what);
        bool has_source = true;
        EXPECT_TRUE(hostile.RunWithoutHanging([&] {
            has_source = LoadTelemetrySource(name.path) != nullptr;
        })) << "the telemetry worker";
        EXPECT_FALSE(has_source);

        bool saved = true;
        std::string path, error;
        EXPECT_TRUE(hostile.RunWithoutHanging([&] {
            saved = SaveStill(name.path, 0, "", &path, &error);
        })) << "the still";
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, "cannot read " + name.path + ": " + name.reason);
    }
}
