// Per-stream decoder option selection: which entries of an option dictionary reach
// which decoder.
#include "codec_options.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the last one back moves
// on to the next. A null dictionary gives an empty string, so "nothing selected" compares as "".
std::string entries(AVDictionary* d)
{
    std::string out;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX)))
        out += std::string(out.empty() ? "" : " ") + e->key + "=" + e->value;
    return out;
}

// Builds a context in memory with an H.264 stream at index 0 and an AAC stream at index 1, without
// opening a file. The context owns both streams, so freeing it is the whole clean-up.
class CodecOptionsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_QUIET);
        ic = avformat_alloc_context();
        video = avformat_new_stream(ic, nullptr);
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_H264;
        audio = avformat_new_stream(ic, nullptr);
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_AAC;
    }
    void TearDown() override { avformat_free_context(ic); }

    AVFormatContext* ic;
    AVStream* video;
    AVStream* audio;
};

TEST_F(CodecOptionsTest, EntriesAreSelectedPerStream)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        const char* for_video;
        const char* for_audio;
    };
    // The options differ in how they name their stream: "threads:v" has a specifier behind the
    // name, while "vthreads" has the media letter in front and arrives as plain "threads".
    const Case cases[] = {
        {"generic option reaches both", {{"threads", "2"}}, "threads=2", "threads=2"},
        {"specifier picks the stream",
         {{"threads:v", "3"}, {"threads:a", "1"}},
         "threads=3",
         "threads=1"},
        {"media letter in front of a generic option", {{"vthreads", "4"}}, "threads=4", ""},
        {"decoder-private option only for its decoder", {{"is_avc", "1"}}, "is_avc=1", ""},
        {"unknown names are left out", {{"no_such_option", "1"}}, "", ""},
        {"empty dictionary", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVDictionary* d = nullptr;
        for (const auto& [k, v] : c.options)
            av_dict_set(&d, k, v, 0);
        // The same source dictionary serves both calls. Each result is a dictionary of its own,
        // which the caller frees along with the source.
        AVDictionary* v = filter_codec_options(d, AV_CODEC_ID_H264, ic, video, nullptr);
        AVDictionary* a = filter_codec_options(d, AV_CODEC_ID_AAC, ic, audio, nullptr);
        EXPECT_EQ(entries(v), c.for_video);
        EXPECT_EQ(entries(a), c.for_audio);
        av_dict_free(&v);
        av_dict_free(&a);
        av_dict_free(&d);
    }
}

TEST_F(CodecOptionsTest, InvalidSpecifierSelectsNothing)
{
    AVDictionary* d = nullptr;
    av_dict_set(&d, "threads:zz9", "2", 0);
    // The specifier check reports a negative error, and the filter then yields a null dictionary
    // instead of failing.
    EXPECT_LT(check_specifier(ic, video, "zz9"), 0);
    EXPECT_EQ(filter_codec_options(d, AV_CODEC_ID_H264, ic, video, nullptr), nullptr);
    av_dict_free(&d);
}

TEST_F(CodecOptionsTest, StreamInfoOptionsHasOneSetPerStream)
{
    AVDictionary* d = nullptr;
    av_dict_set(&d, "threads:a", "1", 0);
    AVDictionary** sets = stream_info_options(ic, d);
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(entries(sets[0]), "");
    EXPECT_EQ(entries(sets[1]), "threads=1");
    // The caller owns the array and each dictionary in it; the entries go first, because freeing
    // the array alone would leak them.
    for (unsigned k = 0; k < ic->nb_streams; k++)
        av_dict_free(&sets[k]);
    av_freep(&sets);
    av_dict_free(&d);

    // With no streams there is nothing to hold a set for, so the result is null and needs no
    // freeing.
    AVFormatContext* empty = avformat_alloc_context();
    EXPECT_EQ(stream_info_options(empty, nullptr), nullptr);
    avformat_free_context(empty);
}

} // namespace
