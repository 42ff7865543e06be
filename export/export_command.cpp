/*
 * Runs the command-line export: the arguments become an Options, the source and times are resolved
 * into a span of channels, and the span goes either to the package writer or out as loose files.
 * For loose files it makes every channel's cut and track files first, then burns in from those
 * cuts. Paths of results go to `out` and messages to `err`, so the list of files can be piped on
 * its own. The status is 2 for bad arguments, 1 for a failed export and 0 for success.
 */
#include "export_command.h"

#include "burn_in.h"
#include "cut.h"
#include "export_span.h"
#include "export_time.h"
#include "package.h"
#include "track_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}
#include <string>
#include <vector>

namespace
{
struct Options {
    std::string source;
    std::string out;     // -o: a file name, or a folder
    std::string package; // --package: the package's folder
    bool zip = false;
    bool burn_in = false;
    BurnInOptions burn;
    // Kept apart from the values, because a time of 0 could not tell a missing option from a start
    // at zero.
    bool has_from = false, has_to = false;
    int64_t from_us = 0, to_us = 0;
};

bool is_dir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stem_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place is part of the name: ".clip" stays whole, while "a/trip.1.mp4" gives
    // "trip.1".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Where the cut of `channel` goes: -o FILE (with the channel's name before
// the extension when there are several), -o DIR/ or the current folder
// with the first clip's name.
std::string cut_path(const Options& o, const ExportChannel& channel, size_t channels)
{
    const std::string own = stem_of(channel.pieces.front().path) + "_cut.mp4";
    if (o.out.empty())
        return own;
    // The trailing slash decides when the folder does not exist, since is_dir is then false.
    // back() is valid here because an empty -o has already returned.
    if (is_dir(o.out) || o.out.back() == '/')
        return o.out + (o.out.back() == '/' ? "" : "/") + own;
    if (channels <= 1 || channel.label.empty())
        return o.out;
    const size_t slash = o.out.rfind('/');
    const size_t dot = o.out.rfind('.');
    // A dot before the last slash belongs to a folder: with the label "rear", "v1.2/trip" becomes
    // "v1.2/trip_rear", while "v1.2/trip.mp4" becomes "v1.2/trip_rear.mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return o.out + "_" + channel.label;
    return o.out.substr(0, dot) + "_" + channel.label + o.out.substr(dot);
}

// Cuts the extension but keeps the folder, unlike stem_of, so the track files and the burned-in
// version land beside the cut. "v1.2/trip" comes back unchanged, its only dot being in the
// folder's name.
std::string without_ext(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

// Returns the exit status itself, so a caller can report and leave in one statement; parse passes
// it up to export_main.
int usage(FILE* err, const char* what)
{
    std::fprintf(
        err,
        "wayloom: %s\nusage: wayloom --cut FILE|DIR --from T --to T [-o OUT | --package "
        "DIR [--zip]] [--burn-in [--quality high|normal|small | --crf N] [--preset P] [--inset] "
        "[--track-map]]\n",
        what);
    return 2;
}

// Fills *o from left to right, so a repeated option keeps its last value, and returns 0 or usage's
// 2. Rules that involve several options wait until the loop is done, which lets the options come
// in any order.
int parse(int argc, char** argv, Options* o, FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--zip") {
            o->zip = true;
        } else if (a == "--burn-in") {
            o->burn_in = true;
        } else if (a == "--inset") {
            o->burn.inset = true;
        } else if (a == "--track-map") {
            o->burn.track_map = true;
        } else if (a == "--quality") {
            if (!has_value)
                return usage(err, "--quality needs a value");
            const std::string v = argv[++i];
            const int crf = export_burn_in_quality(v);
            if (crf < 0)
                return usage(err, ("--quality: high, normal or small, not " + v).c_str());
            // --quality and --crf set the same field, so the later of the two wins.
            o->burn.crf = crf;
        } else if (a == "--crf" || a == "--preset") {
            if (!has_value)
                return usage(err, (a + " needs a value").c_str());
            const std::string v = argv[++i];
            if (a == "--preset") {
                static const char* const presets[] = {"ultrafast", "superfast", "veryfast",
                                                      "faster",    "fast",      "medium",
                                                      "slow",      "slower",    "veryslow"};
                bool known = false;
                for (const char* p : presets)
                    known |= v == p;
                if (!known)
                    return usage(err, ("--preset: not an x264 preset: " + v).c_str());
                o->burn.preset = v;
            } else {
                char* end = nullptr;
                const long crf = std::strtol(v.c_str(), &end, 10);
                // The empty check is needed because strtol leaves *end at the terminator for ""
                // too. "23x" stops at the x and is refused, and a number too large for a long is
                // clamped to its limit, which falls outside 0 to 51.
                if (v.empty() || *end || crf < 0 || crf > 51)
                    return usage(err, ("--crf: not a quality from 0 to 51: " + v).c_str());
                o->burn.crf = int(crf);
            }
        } else if (a == "--cut" || a == "--from" || a == "--to" || a == "-o" || a == "--package") {
            if (!has_value)
                return usage(err, (a + " needs a value").c_str());
            const char* v = argv[++i];
            if (a == "--cut") {
                o->source = v;
            } else if (a == "-o") {
                o->out = v;
            } else if (a == "--package") {
                o->package = v;
            } else {
                int64_t us = 0;
                if (!export_parse_time(v, &us))
                    return usage(
                        err, (a + ": not a time: " + v + " (seconds, or hh:mm:ss.mmm)").c_str());
                if (a == "--from") {
                    o->from_us = us;
                    o->has_from = true;
                } else {
                    o->to_us = us;
                    o->has_to = true;
                }
            }
        } else {
            return usage(err, ("unknown option for --cut: " + a).c_str());
        }
    }
    if (o->source.empty() || !o->has_from || !o->has_to)
        return usage(err, "--cut needs a FILE or DIR, --from and --to");
    if (!o->package.empty() && !o->out.empty())
        return usage(err, "--package names the folder of everything; leave -o out");
    // Use is detected by comparing with the values a plain command leaves, so 23 and "veryfast"
    // must match the defaults of BurnInOptions: if they drift apart, every plain cut is refused.
    // An explicit --crf 23 without --burn-in passes as if unset.
    if (!o->burn_in &&
        (o->burn.crf != 23 || o->burn.preset != "veryfast" || o->burn.inset || o->burn.track_map))
        return usage(err, "--crf, --quality, --preset, --inset and --track-map go with --burn-in");
    if (o->zip && o->package.empty())
        return usage(err, "--zip goes with --package");
    return 0;
}
} // namespace

int export_main(int argc, char** argv, FILE* out, FILE* err)
{
    // The libraries' own lines (a damaged packet, a missing index) are not
    // for the user: every failure is said once, naming the file, below.
    av_log_set_level(AV_LOG_FATAL);
    Options o;
    if (const int bad = parse(argc, argv, &o, err))
        return bad;
    ExportSpan span;
    if (export_span_resolve(o.source, o.from_us, o.to_us, &span) != 0) {
        std::fprintf(err, "wayloom: %s\n", span.error.c_str());
        return 1;
    }
    if (!span.note.empty())
        std::fprintf(err, "wayloom: %s\n", span.note.c_str());
    // Only a warning: the export goes on without the inset.
    if (o.burn_in && o.burn.inset && span.channels.size() < 2)
        std::fprintf(err, "wayloom: %s has no other channel; the burned-in version has no inset\n",
                     o.source.c_str());
    const ExportControl control;
    if (!o.package.empty()) {
        PackageOptions options;
        options.zip = o.zip;
        options.burn_in = o.burn_in;
        options.burn = o.burn;
        std::vector<std::string> written, notes;
        std::string error;
        const int ret = export_package(span, o.package, options, control, &written, &notes, &error);
        for (const std::string& n : notes)
            std::fprintf(err, "wayloom: %s\n", n.c_str());
        // Listed before the status is checked, so whatever was reported as written is shown on
        // failure too.
        for (const std::string& w : written)
            std::fprintf(out, "%s\n", w.c_str());
        if (ret != 0) {
            std::fprintf(err, "wayloom: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // Every cut first: a burned-in version may show another channel's cut.
    std::vector<CutResult> cuts(span.channels.size());
    std::vector<BurnInCut> burns;
    for (size_t ci = 0; ci < span.channels.size(); ++ci) {
        const ExportChannel& ch = span.channels[ci];
        const std::string path = cut_path(o, ch, span.channels.size());
        CutResult& cut = cuts[ci];
        // A failure here ends the run but does not undo earlier channels: their cuts stay on disk,
        // with their paths already printed.
        if (export_cut(ch.pieces, path, control, &cut) != 0) {
            std::fprintf(err, "wayloom: %s\n", cut.error.c_str());
            return 1;
        }
        std::fprintf(out, "%s\n", path.c_str());
        const ExportPiece& first = ch.pieces.front();
        // A cut can only begin at a key frame: asked for 10 s with key frames at 8 s and 12 s, it
        // starts at 8 s and the user is told.
        if (cut.start_us < first.from_us)
            std::fprintf(err, "wayloom: %s starts at %s of %s, the key frame before %s\n",
                         path.c_str(), export_format_time(cut.start_us).c_str(), first.path.c_str(),
                         export_format_time(first.from_us).c_str());
        BurnInCut burn;
        burn.path = path;
        // Points into `cuts`, which was sized before the loop and must not grow while `burns` is
        // in use.
        burn.track = &cut.track;
        burn.zero_us = export_channel_zero_us(span, ci) + cut.start_us;
        burn.out_path = without_ext(path) + "_burned.mp4";
        // Queued before the fixes are tested, so a channel without GPS still gets its burned-in
        // version when asked.
        burns.push_back(burn);
        if (cut.track.fixes.empty()) {
            std::fprintf(err, "wayloom: %s has no GPS track in the span; the cut has %s\n",
                         first.path.c_str(),
                         cut.track.accel.empty() ? "none" : "its G-force readings only");
            continue;
        }
        std::vector<std::string> written;
        std::string error;
        const int ret = export_write_track_files(cut.track, cut.picture_us, without_ext(path),
                                                 &written, &error);
        for (const std::string& w : written)
            std::fprintf(out, "%s\n", w.c_str());
        if (ret != 0) {
            std::fprintf(err, "wayloom: %s\n", error.c_str());
            return 1;
        }
    }
    if (o.burn_in) {
        std::string error;
        const int ret = export_burn_in_all(burns, o.burn, control, &error);
        // Lists the outputs that exist before looking at the status, since one channel may fail
        // after another's file was completed.
        for (const BurnInCut& b : burns)
            if (access(b.out_path.c_str(), F_OK) == 0)
                std::fprintf(out, "%s\n", b.out_path.c_str());
        if (ret != 0) {
            std::fprintf(err, "wayloom: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
