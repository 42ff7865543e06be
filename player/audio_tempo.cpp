/*
 * Changes the tempo of decoded sound without changing its pitch, by a libavfilter graph of source,
 * atempo and sink. audio_tempo_push builds the graph for the first frame, and again when format or
 * tempo changes, then feeds it; audio_tempo_pull takes out what is ready and works out its stream
 * time from the start and the samples given out so far. A rebuild or reset throws away what the
 * filter still holds, so a caller who wants that sound pulls it first.
 */
#include "audio_tempo.h"

#include <cmath>
#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace
{

// A failure leaves no graph, so audio_tempo_pull reports nothing ready and the next push builds
// afresh.
int build(AudioTempo* at, const AVFrame* frame, double tempo)
{
    audio_tempo_reset(at);
    at->graph = avfilter_graph_alloc();
    if (!at->graph)
        return AVERROR(ENOMEM);
    // One thread: the graph runs on the audio callback, which must stay bounded.
    at->graph->nb_threads = 1;
    char layout[256] = "";
    av_channel_layout_describe(&frame->ch_layout, layout, sizeof layout);
    char args[512];
    std::snprintf(args, sizeof args,
                  "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                  frame->sample_rate, frame->sample_rate,
                  av_get_sample_fmt_name(AVSampleFormat(frame->format)), layout);
    char tempo_arg[32];
    std::snprintf(tempo_arg, sizeof tempo_arg, "%.6f", tempo);
    AVFilterContext* atempo = nullptr;
    int ret = avfilter_graph_create_filter(&at->source, avfilter_get_by_name("abuffer"), "in", args,
                                           nullptr, at->graph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&atempo, avfilter_get_by_name("atempo"), "tempo",
                                           tempo_arg, nullptr, at->graph);
    // The sink takes the decoder's own format: left free, the graph would convert
    // to whatever the filter likes best, and the resampler expects the decoder's.
    if (ret >= 0) {
        // Allocated without being initialised, because the format list has to be set before the
        // init call.
        at->sink =
            avfilter_graph_alloc_filter(at->graph, avfilter_get_by_name("abuffersink"), "out");
        const AVSampleFormat formats[] = {AVSampleFormat(frame->format), AV_SAMPLE_FMT_NONE};
        ret = at->sink ? av_opt_set_int_list(at->sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                                             AV_OPT_SEARCH_CHILDREN)
                       : AVERROR(ENOMEM);
        if (ret >= 0)
            ret = avfilter_init_str(at->sink, nullptr);
    }
    if (ret >= 0)
        ret = avfilter_link(at->source, 0, atempo, 0);
    if (ret >= 0)
        ret = avfilter_link(atempo, 0, at->sink, 0);
    if (ret >= 0)
        ret = avfilter_graph_config(at->graph, nullptr);
    if (ret < 0) {
        audio_tempo_reset(at);
        return ret;
    }
    // Recorded once the graph works; same_input compares the next frames with these values.
    at->tempo = tempo;
    at->sample_rate = frame->sample_rate;
    at->format = frame->format;
    av_channel_layout_copy(&at->layout, &frame->ch_layout);
    at->samples_out = 0;
    at->samples_in = 0;
    return 0;
}

bool same_input(const AudioTempo* at, const AVFrame* frame, double tempo)
{
    return at->graph && at->tempo == tempo && at->sample_rate == frame->sample_rate &&
           at->format == frame->format &&
           av_channel_layout_compare(&at->layout, &frame->ch_layout) == 0;
}

} // namespace

int audio_tempo_push(AudioTempo* at, const AVFrame* frame, double start_seconds, double tempo)
{
    if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
        return AVERROR(EINVAL);
    if (!same_input(at, frame, tempo)) {
        const int ret = build(at, frame, tempo);
        if (ret < 0)
            return ret;
        // Set at a build alone: the start times of later frames are not used, as they are taken to
        // follow on without a gap.
        at->start = start_seconds;
    }
    // The filter's own time stamps count samples; ours are the start and the count.
    AVFrame* copy = av_frame_clone(frame);
    if (!copy)
        return AVERROR(ENOMEM);
    // The clone shares the samples but has its own pts, so the caller's frame keeps its time
    // stamp. The count fits the source's time base of 1/sample_rate.
    copy->pts = at->samples_in;
    at->samples_in += frame->nb_samples;
    // With KEEP_REF the graph takes a reference of its own, so the clone is freed here on success
    // and failure alike.
    const int ret = av_buffersrc_add_frame_flags(at->source, copy, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_free(&copy);
    return ret;
}

int audio_tempo_pull(AudioTempo* at, AVFrame* out, double* start_seconds)
{
    av_frame_unref(out);
    if (!at->graph)
        return 0;
    const int ret = av_buffersink_get_frame(at->sink, out);
    // Needing more input is no error: 0 tells the caller to push another frame.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return 0;
    if (ret < 0)
        return ret;
    if (out->format != at->format || out->sample_rate != at->sample_rate) {
        av_frame_unref(out); // the graph converted it: not what the caller can play
        return AVERROR(EINVAL);
    }
    *start_seconds = at->start + double(at->samples_out) * at->tempo / at->sample_rate;
    // Advanced after the start is worked out, which thus belongs to the frame's first sample.
    // After 48000 samples at 48000 Hz and tempo 2, the next frame starts 2 s past the start.
    at->samples_out += out->nb_samples;
    return 1;
}

void audio_tempo_reset(AudioTempo* at)
{
    // Frees the filters along with the graph, so source and sink are just cleared.
    avfilter_graph_free(&at->graph);
    at->source = nullptr;
    at->sink = nullptr;
    at->tempo = 0;
    at->sample_rate = 0;
    // No sample format has this value, so no frame matches an empty state.
    at->format = -1;
    av_channel_layout_uninit(&at->layout);
    at->start = 0;
    at->samples_out = 0;
    at->samples_in = 0;
}

void audio_tempo_free(AudioTempo** at)
{
    if (!*at)
        return;
    audio_tempo_reset(*at);
    delete *at;
    *at = nullptr;
}
