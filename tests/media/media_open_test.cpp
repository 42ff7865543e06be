// The one media opener: a local regular file opens in the caller's context
// (its interrupt callback kept); every name no open may read is refused at
// once with its reason, the context freed.
#include "media/media_open.h"
#include "tests/support/hostile_media_names.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Reason(int error)
{
    char text[256];
    media_error_text(error, text, sizeof text);
    return text;
}

int Interrupt(void*)
{
    return 0;
}

} // namespace

TEST(MediaOpen, ALocalFileOpensInTheCallersContext)
{
    AVFormatContext* fmt = avformat_alloc_context();
    ASSERT_NE(fmt, nullptr);
    int opaque = 0;
    fmt->interrupt_callback.callback = Interrupt;
    fmt->interrupt_callback.opaque = &opaque;
    const std::string clip = std::string(WAYLOOM_FIXTURE_DIR) + "/media/h264_aac_25.mp4";
    ASSERT_EQ(media_open_input(&fmt, clip.c_str(), nullptr, nullptr), 0);
    ASSERT_NE(fmt, nullptr);
    EXPECT_EQ(fmt->interrupt_callback.opaque, &opaque);
    EXPECT_STREQ(fmt->protocol_whitelist, "file");
    EXPECT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    EXPECT_GE(fmt->nb_streams, 1u);
    avformat_close_input(&fmt);
}

// The demuxers see the file's own name, whose extension their probes weigh:
// a text file named .txt is text, not a failed video.
TEST(MediaOpen, TheProbeSeesTheFilesName)
{
    AVFormatContext* fmt = nullptr;
    const std::string text = std::string(WAYLOOM_FIXTURE_DIR) + "/media/not_media.txt";
    ASSERT_EQ(media_open_input(&fmt, text.c_str(), nullptr, nullptr), 0);
    ASSERT_NE(fmt->iformat, nullptr);
    EXPECT_STREQ(fmt->iformat->name, "tty");
    EXPECT_EQ(std::string(fmt->url), "file:" + text);
    avformat_close_input(&fmt);
    EXPECT_EQ(media_probe(text.c_str()), 0);
}

TEST(MediaOpen, WhatIsNoLocalFileIsRefusedAtOnce)
{
    wayloom_test::HostileMediaNames hostile;
    ASSERT_TRUE(hostile.Ready());
    for (const wayloom_test::HostileMediaName& name : hostile.Names()) {
        SCOPED_TRACE(name.what);
        EXPECT_LT(media_check_path(name.path.c_str()), 0);
        int error = 0;
        AVFormatContext* fmt = avformat_alloc_context();
        EXPECT_TRUE(hostile.RunWithoutHanging(
            [&] { error = media_open_input(&fmt, name.path.c_str(), nullptr, nullptr); }));
        EXPECT_LT(error, 0);
        EXPECT_EQ(fmt, nullptr) << "the context is freed";
        avformat_close_input(&fmt);
        EXPECT_EQ(Reason(error), name.reason);
    }
}
