// The sound at another speed: a 440 Hz tone through the tempo filter lasts
// 1/tempo as long and keeps its pitch (counted by its zero crossings), and the
// stream time of what comes out counts on from the input's start.
#include "audio_tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

namespace
{

constexpr int kRate = 44100;
constexpr double kTone = 440;
constexpr int kFrameSamples = 1024;

// One planar float stereo frame of the tone, from sample `first` on.
AVFrame* tone_frame(int64_t first)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = kRate;
    frame->nb_samples = kFrameSamples;
    av_channel_layout_default(&frame->ch_layout, 2);
    if (av_frame_get_buffer(frame, 0) < 0)
        return nullptr;
    for (int ch = 0; ch < 2; ch++) {
        auto* out = reinterpret_cast<float*>(frame->extended_data[ch]);
        for (int i = 0; i < kFrameSamples; i++)
            out[i] = float(0.5 * std::sin(2 * M_PI * kTone * double(first + i) / kRate));
    }
    return frame;
}

struct Result {
    std::vector<float> left;
    std::vector<double> starts;
};

// `seconds` of the tone starting at stream time `start`, through the filter.
Result play(double tempo, double seconds, double start)
{
    av_log_set_level(AV_LOG_QUIET);
    AudioTempo at;
    Result r;
    AVFrame* out = av_frame_alloc();
    const int64_t total = int64_t(seconds * kRate);
    for (int64_t first = 0; first < total; first += kFrameSamples) {
        AVFrame* in = tone_frame(first);
        EXPECT_NE(in, nullptr);
        if (!in)
            break;
        EXPECT_EQ(audio_tempo_push(&at, in, start + double(first) / kRate, tempo), 0);
        av_frame_free(&in);
        double out_start = 0;
        while (audio_tempo_pull(&at, out, &out_start) > 0) {
            EXPECT_EQ(out->format, AV_SAMPLE_FMT_FLTP) << "the decoder's format comes out";
            r.starts.push_back(out_start);
            const auto* left = reinterpret_cast<const float*>(out->extended_data[0]);
            r.left.insert(r.left.end(), left, left + out->nb_samples);
        }
    }
    av_frame_free(&out);
    audio_tempo_reset(&at);
    return r;
}

// Frequency by rising zero crossings over the middle of the samples (the edges
// carry the filter's start-up).
double frequency(const std::vector<float>& s)
{
    const size_t from = s.size() / 5, to = s.size() * 4 / 5;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; i++)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (!crossings)
                first = i;
            last = i;
            crossings++;
        }
    if (crossings < 2)
        return 0;
    return double(crossings - 1) * kRate / double(last - first);
}

TEST(AudioTempoTest, ToneLastsOneOverTempoAndKeepsItsPitch)
{
    for (double tempo : {0.5, 0.75, 1.5, 2.0}) {
        SCOPED_TRACE(tempo);
        const double seconds = 4;
        const Result r = play(tempo, seconds, 10.0);
        const double out_seconds = double(r.left.size()) / kRate;
        // The filter keeps back less than a tenth of a second of what it was given.
        EXPECT_NEAR(out_seconds, seconds / tempo, 0.1) << "duration";
        EXPECT_NEAR(frequency(r.left), kTone, 2.0) << "pitch kept";
    }
}

TEST(AudioTempoTest, OutputCountsStreamTimeFromTheInputsStart)
{
    const Result r = play(2.0, 2, 10.0);
    ASSERT_GE(r.starts.size(), 2u);
    EXPECT_DOUBLE_EQ(r.starts.front(), 10.0);
    // Each frame's start is where the last left off, counted at twice the rate.
    const double last = r.starts.back();
    EXPECT_GT(last, 10.0 + 1.5);
    EXPECT_LE(last, 12.0);
}

TEST(AudioTempoTest, AFormatChangeOrATempoChangeBuildsAnew)
{
    AudioTempo at;
    AVFrame* in = tone_frame(0);
    ASSERT_EQ(audio_tempo_push(&at, in, 0, 2.0), 0);
    EXPECT_DOUBLE_EQ(at.tempo, 2.0);
    ASSERT_EQ(audio_tempo_push(&at, in, 5.0, 1.5), 0);
    EXPECT_DOUBLE_EQ(at.tempo, 1.5);
    EXPECT_DOUBLE_EQ(at.start, 5.0) << "time counts from the new graph's first frame";
    AVFrame bad = {};
    EXPECT_LT(audio_tempo_push(&at, &bad, 0, 1.5), 0) << "an empty frame is refused";
    av_frame_free(&in);
    AudioTempo* owned = new AudioTempo;
    audio_tempo_free(&owned);
    EXPECT_EQ(owned, nullptr);
    audio_tempo_reset(&at);
}

} // namespace
