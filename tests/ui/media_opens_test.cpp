// What the window reads of the playing file: the track its telemetry line
// shows, which the engine's open reads (once, into the clip's track cursor),
// and the picture Ctrl+S decodes again. Given a name no open may read, both
// return at once (standard input is never read, nothing waits on a FIFO,
// nothing is fetched), and the still says which file and why.
#include <gtest/gtest.h>

#include <string>

#include "gps/demuxer.h"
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
            DemuxerContext* ctx = nullptr;
            has_source = demuxer_open(&ctx, name.path.c_str(), nullptr, nullptr) >= 0 && ctx->track;
            demuxer_close(&ctx);
        })) << "the track of the telemetry line";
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
