#include "channel_source.h"

#include "engine_log.h"
#include "media/media_open.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{
// Pictures decoded ahead of the one shown: enough to ride out a slow picture,
// few enough that a channel costs little memory.
constexpr size_t kAheadMax = 4;
// A jump forward by more than this is a seek rather than decoding on.
constexpr double kSeekAheadS = 1.5;
constexpr double kNoTime = -std::numeric_limits<double>::infinity();
std::atomic<int> skipped_total{0};

struct TimedFrame {
    double t; // seconds on the channel's timeline
    AVFrame* frame;
};
} // namespace

struct ChannelSource {
    ChannelSpec spec;
    std::thread thread;

    std::mutex mutex; // guards everything below but `thread`, `shown` and the atomics
    std::condition_variable wake;
    bool quit = false;
    ChannelState failure = CHANNEL_STATE_WAITING; // FAILED once the file is given up
    std::string note;
    std::deque<TimedFrame> ahead; // decoded, in time order
    bool end_of_file = false;     // every picture of the file decoded
    double decoded_to = kNoTime;  // time of the last picture decoded (or the seek target)
    bool seek_pending = false;
    double seek_target = 0;
    int seek_serial = 0; // the thread pushes only pictures of the latest seek

    // The display's: the picture given last and its time.
    AVFrame* shown = nullptr;
    double shown_t = kNoTime;

    bool end_reported = false; // the display's: the early end said on standard error

    std::atomic<double> frame_period{1.0 / 30};
    std::atomic<int> skipped{0};
};

namespace
{

void free_frame(AVFrame* f)
{
    av_frame_free(&f);
}

void clear_ahead(ChannelSource* s)
{
    for (TimedFrame& tf : s->ahead)
        free_frame(tf.frame);
    s->ahead.clear();
}

void give_up(ChannelSource* s, const char* reason)
{
    engine_log(EngineLogLevel::Warning, "wayloom: %s: channel not shown: %s\n",
               s->spec.path.c_str(), reason);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->failure = CHANNEL_STATE_FAILED;
    s->note = reason;
    s->wake.notify_all();
}

struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double time_base = 0;
    int64_t start = 0; // the file's start, in the stream's time base
    double skip_until = kNoTime;
    int serial = 0;

    ~Reader()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Opens the file, finds its video and opens the decoder; false after give_up.
bool open_reader(ChannelSource* s, Reader* r)
{
    char text[256];
    int err = media_open_input(&r->format, s->spec.path.c_str(), nullptr, nullptr);
    if (err < 0) {
        media_error_text(err, text, sizeof text);
        give_up(s, text);
        return false;
    }
    if ((err = avformat_find_stream_info(r->format, nullptr)) < 0) {
        media_error_text(err, text, sizeof text);
        give_up(s, text);
        return false;
    }
    const int wanted = s->spec.stream;
    if (wanted >= 0) {
        if (wanted < int(r->format->nb_streams) &&
            r->format->streams[wanted]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(r->format->streams[wanted]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            r->stream = wanted;
    } else {
        r->stream = av_find_best_stream(r->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (r->stream < 0) {
        give_up(s, "no video stream");
        return false;
    }
    AVStream* st = r->format->streams[r->stream];
    for (unsigned i = 0; i < r->format->nb_streams; ++i)
        if (int(i) != r->stream)
            r->format->streams[i]->discard = AVDISCARD_ALL; // read past, never parsed
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    r->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!r->codec || avcodec_parameters_to_context(r->codec, st->codecpar) < 0 ||
        (r->codec->pkt_timebase = st->time_base, avcodec_open2(r->codec, decoder, nullptr)) < 0) {
        give_up(s, "no decoder for its video");
        return false;
    }
    r->packet = av_packet_alloc();
    r->frame = av_frame_alloc();
    if (!r->packet || !r->frame) {
        give_up(s, "out of memory");
        return false;
    }
    r->time_base = av_q2d(st->time_base);
    // The file's start, as the main playback counts its own (the container's).
    r->start = r->format->start_time != AV_NOPTS_VALUE
                   ? av_rescale_q(r->format->start_time, AV_TIME_BASE_Q, st->time_base)
                   : (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0);
    AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) > 1 && av_q2d(rate) < 1000)
        s->frame_period = 1.0 / av_q2d(rate);
    return true;
}

// Hands the decoder's pictures to the display's queue, waiting while it is full.
// false when the source is to end.
bool take_pictures(ChannelSource* s, Reader* r)
{
    while (avcodec_receive_frame(r->codec, r->frame) == 0) {
        const int64_t pts = r->frame->best_effort_timestamp;
        const double t = pts == AV_NOPTS_VALUE ? kNoTime : double(pts - r->start) * r->time_base;
        if (t == kNoTime || t < r->skip_until) {
            av_frame_unref(r->frame);
            continue;
        }
        AVFrame* copy = av_frame_clone(r->frame);
        av_frame_unref(r->frame);
        if (!copy)
            continue;
        std::unique_lock<std::mutex> lock(s->mutex);
        s->wake.wait(lock,
                     [&] { return s->quit || s->seek_pending || s->ahead.size() < kAheadMax; });
        if (s->quit || s->seek_pending || r->serial != s->seek_serial) {
            free_frame(copy);
            return !s->quit;
        }
        s->ahead.push_back(TimedFrame{t, copy});
        s->decoded_to = t;
        s->wake.notify_all();
    }
    return true;
}

void seek_reader(Reader* r, double target, double period)
{
    const int64_t ts = r->start + int64_t(std::floor(target / r->time_base));
    if (av_seek_frame(r->format, r->stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(r->format, r->stream, r->start, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(r->codec);
    // The picture covering the target starts up to a frame period before it.
    r->skip_until = target - period;
}

void run_source(ChannelSource* s)
{
    Reader r;
    if (!open_reader(s, &r))
        return;
    bool draining = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->wake.wait(lock, [&] {
                return s->quit || s->seek_pending ||
                       (!s->end_of_file && s->ahead.size() < kAheadMax);
            });
            if (s->quit)
                return;
            if (s->seek_pending) {
                s->seek_pending = false;
                r.serial = s->seek_serial;
                const double target = s->seek_target;
                lock.unlock();
                seek_reader(&r, target, s->frame_period);
                draining = false;
                continue;
            }
        }
        int err = draining ? AVERROR_EOF : av_read_frame(r.format, r.packet);
        if (err == AVERROR(EAGAIN))
            continue;
        if (err < 0) {
            // The end (or a read error, which ends the file here as well): the
            // decoder gives out what it holds.
            if (!draining)
                avcodec_send_packet(r.codec, nullptr);
            draining = true;
            if (!take_pictures(s, &r))
                return;
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->seek_pending && r.serial == s->seek_serial)
                s->end_of_file = true;
            s->wake.notify_all();
            continue;
        }
        if (r.packet->stream_index == r.stream)
            avcodec_send_packet(r.codec, r.packet); // a broken packet is skipped
        av_packet_unref(r.packet);
        if (!take_pictures(s, &r))
            return;
    }
}

// The channel has no picture for t: its file ended before. Said once on
// standard error, naming the file. Under the lock.
ChannelState ended(ChannelSource* s, double t, std::string* note)
{
    if (!s->end_reported) {
        s->end_reported = true;
        engine_log(EngineLogLevel::Warning,
                   "wayloom: %s: channel ended at %.2f s, before the main one (%.2f s)\n",
                   s->spec.path.c_str(), s->shown ? s->shown_t : 0.0, t);
    }
    *note = "ended";
    return CHANNEL_STATE_ENDED;
}

// Moves the last picture at or before t from the queue to `shown`, dropping the
// ones before it. Under the lock.
void advance_to(ChannelSource* s, double t, double slack)
{
    while (!s->ahead.empty() && s->ahead.front().t <= t + slack) {
        if (s->shown)
            free_frame(s->shown);
        s->shown = s->ahead.front().frame;
        s->shown_t = s->ahead.front().t;
        s->ahead.pop_front();
        if (!s->ahead.empty() && s->ahead.front().t <= t + slack) {
            s->skipped++; // passed over by the next one
            skipped_total++;
        }
    }
}

} // namespace

ChannelSource* channel_source_open(const ChannelSpec& spec)
{
    auto* s = new (std::nothrow) ChannelSource;
    if (!s)
        return nullptr;
    s->spec = spec;
    try {
        s->thread = std::thread(run_source, s);
    } catch (...) {
        delete s;
        return nullptr;
    }
    return s;
}

void channel_source_close(ChannelSource* s)
{
    if (!s)
        return;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->quit = true;
        s->wake.notify_all();
    }
    if (s->thread.joinable())
        s->thread.join();
    clear_ahead(s);
    if (s->shown)
        free_frame(s->shown);
    delete s;
}

ChannelState channel_source_pick(ChannelSource* s, double t, int wait_ms, const AVFrame** frame,
                                 double* frame_t, std::string* note)
{
    const double period = s->frame_period;
    const double slack = period / 4;
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->failure == CHANNEL_STATE_FAILED) {
        *note = s->note;
        return CHANNEL_STATE_FAILED;
    }
    const bool shown_fits =
        s->shown && t >= s->shown_t - slack &&
        (s->ahead.empty() ? t < s->shown_t + period + slack : t < s->ahead.front().t - slack);
    if (!shown_fits) {
        // Before what is decoded, or far past it: read from t on.
        const double first = s->ahead.empty() ? s->decoded_to : s->ahead.front().t;
        const double last = s->ahead.empty() ? s->decoded_to : s->ahead.back().t;
        const bool behind = first != kNoTime && t < first - slack && !(s->shown && t >= s->shown_t);
        const bool far = last == kNoTime || t > last + kSeekAheadS;
        if ((behind || (far && !s->seek_pending && !(s->end_of_file && last != kNoTime))) &&
            !(s->seek_pending && s->seek_target == t)) {
            clear_ahead(s);
            s->seek_pending = true;
            s->seek_target = t;
            s->seek_serial++;
            s->end_of_file = false;
            s->decoded_to = t - period;
            if (s->shown && std::fabs(s->shown_t - t) > slack) {
                free_frame(s->shown);
                s->shown = nullptr;
                s->shown_t = kNoTime;
            }
            s->wake.notify_all();
        }
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        advance_to(s, t, slack);
        s->wake.notify_all(); // room in the queue again
        if (s->failure == CHANNEL_STATE_FAILED) {
            *note = s->note;
            return CHANNEL_STATE_FAILED;
        }
        // Settled: a later picture is there, or nothing more will come.
        const bool settled = !s->ahead.empty() || (s->end_of_file && !s->seek_pending);
        if (settled || s->quit)
            break;
        if (s->wake.wait_until(lock, until) == std::cv_status::timeout) {
            advance_to(s, t, slack);
            break;
        }
    }
    if (s->shown && t >= s->shown_t - slack) {
        // Past the last picture of a file that has ended: it has no picture there.
        if (s->end_of_file && s->ahead.empty() && !s->seek_pending && t > s->shown_t + 2 * period)
            return ended(s, t, note);
        *frame = s->shown;
        *frame_t = s->shown_t;
        return CHANNEL_STATE_PICTURE;
    }
    if (s->end_of_file && !s->seek_pending && s->ahead.empty() && t >= 0)
        return ended(s, t, note);
    return CHANNEL_STATE_WAITING;
}

double channel_source_frame_period(const ChannelSource* s)
{
    return s->frame_period;
}

int channel_skipped_total()
{
    return skipped_total.load();
}

int channel_source_skipped(const ChannelSource* s)
{
    return s->skipped;
}

std::vector<int> channel_video_streams(const char* path)
{
    std::vector<int> out;
    AVFormatContext* format = nullptr;
    if (media_open_input(&format, path, nullptr, nullptr) < 0)
        return out;
    if (avformat_find_stream_info(format, nullptr) >= 0)
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* st = format->streams[i];
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                out.push_back(int(i));
        }
    avformat_close_input(&format);
    return out;
}
