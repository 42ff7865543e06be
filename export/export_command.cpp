#include "export_command.h"

#include "burn_in.h"
#include "cut.h"
#include "export_span.h"
#include "export_time.h"
#include "package.h"
#include "track_files.h"

#include <sys/stat.h>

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
    if (is_dir(o.out) || o.out.back() == '/')
        return o.out + (o.out.back() == '/' ? "" : "/") + own;
    if (channels <= 1 || channel.label.empty())
        return o.out;
    const size_t slash = o.out.rfind('/');
    const size_t dot = o.out.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return o.out + "_" + channel.label;
    return o.out.substr(0, dot) + "_" + channel.label + o.out.substr(dot);
}

std::string without_ext(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

int usage(FILE* err, const char* what)
{
    std::fprintf(err,
                 "wayloom: %s\nusage: wayloom --cut FILE|DIR --from T --to T [-o OUT | --package "
                 "DIR [--zip]] [--burn-in [--crf N] [--preset P]]\n",
                 what);
    return 2;
}

int parse(int argc, char** argv, Options* o, FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--zip") {
            o->zip = true;
        } else if (a == "--burn-in") {
            o->burn_in = true;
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
    if (!o->burn_in && (o->burn.crf != 23 || o->burn.preset != "veryfast"))
        return usage(err, "--crf and --preset go with --burn-in");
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
    const ExportControl control;
    if (!o.package.empty()) {
        PackageOptions options;
        options.zip = o.zip;
        if (o.burn_in) {
            options.data = &o.burn;
            options.after_cut = [](void* data, const std::string& cut, const CutResult& result,
                                   const ExportControl& control, std::string* error) {
                return export_burn_in(cut, result.track, *static_cast<BurnInOptions*>(data),
                                      without_ext(cut) + "_burned.mp4", control, error);
            };
        }
        std::vector<std::string> written, notes;
        std::string error;
        const int ret = export_package(span, o.package, options, control, &written, &notes, &error);
        for (const std::string& n : notes)
            std::fprintf(err, "wayloom: %s\n", n.c_str());
        for (const std::string& w : written)
            std::fprintf(out, "%s\n", w.c_str());
        if (ret != 0) {
            std::fprintf(err, "wayloom: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    for (const ExportChannel& ch : span.channels) {
        const std::string path = cut_path(o, ch, span.channels.size());
        CutResult cut;
        if (export_cut(ch.pieces, path, control, &cut) != 0) {
            std::fprintf(err, "wayloom: %s\n", cut.error.c_str());
            return 1;
        }
        std::fprintf(out, "%s\n", path.c_str());
        const ExportPiece& first = ch.pieces.front();
        if (cut.start_us < first.from_us)
            std::fprintf(err, "wayloom: %s starts at %s of %s, the key frame before %s\n",
                         path.c_str(), export_format_time(cut.start_us).c_str(), first.path.c_str(),
                         export_format_time(first.from_us).c_str());
        if (o.burn_in) {
            const std::string burned = without_ext(path) + "_burned.mp4";
            std::string error;
            if (export_burn_in(path, cut.track, o.burn, burned, control, &error) != 0) {
                std::fprintf(err, "wayloom: %s\n", error.c_str());
                return 1;
            }
            std::fprintf(out, "%s\n", burned.c_str());
        }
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
    return 0;
}
