/*
 * Builds the export in a temporary folder that gets its final name in one rename at the end. Each
 * channel yields a cut, its track files if the cuts are kept, and a burn-in job; the encodes run
 * together once all the cuts exist, since they read those cuts and tracks. File names are held
 * relative to the folder until the rename, then reported under the final path. Once the temporary
 * folder exists, a failing step leaves through one exit that removes it.
 */
#include "cut_set.h"

#include "export_time.h"
#include "output_file.h"
#include "track_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int export_cut_set(const ExportSpan& span, const std::string& dir, const CutSetOptions& options,
                   const ExportControl& control, std::vector<std::string>* written,
                   std::vector<std::string>* notes, std::string* error)
{
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!options.cuts && !options.burn_in) {
        *error = "nothing to export: choose the cut or the burned-in version";
        return -1;
    }
    struct stat st;
    // lstat does not follow links, so a dangling symlink at the path also counts as existing.
    if (lstat(path.c_str(), &st) == 0) {
        *error = path + " already exists; the export goes into a new folder";
        return -1;
    }
    std::string temp;
    if (const int err = output_temp_folder(path, &temp)) {
        *error = "cannot write " + path + ": " + std::strerror(-err);
        return -1;
    }
    auto fail = [&](std::string why) {
        // Messages from the steps may name files in the temporary folder, which is about to
        // vanish, so its name is swapped for the one the user gave.
        for (size_t at = why.find(temp); at != std::string::npos; at = why.find(temp, at))
            why.replace(at, temp.size(), path);
        *error = why;
        output_remove_tree(temp);
        return -1;
    };
    // Shares of the progress: a cut each, an encode some six cuts' time.
    const size_t channels = span.channels.size();
    const double burn_weight = options.burn_in ? 6.0 : 0.0;
    // With two channels and burn-in the total is 14: each cut takes 1/14, and the encodes start at
    // 2/14 and take the other 12/14.
    const double total = double(channels) * (1.0 + burn_weight);
    struct Share {
        const ExportControl* outer;
        double base, share;
    };
    auto inner_of = [&](Share* share) {
        ExportControl inner;
        inner.cancel = control.cancel;
        inner.data = share;
        // The Share travels through `data` as a raw pointer, so it must outlive the call that
        // reports through it.
        inner.progress = [](void* d, double done) {
            const Share* s = static_cast<const Share*>(d);
            export_report(*s->outer, s->base + s->share * done);
        };
        return inner;
    };
    // Sized once up front: the burn-in jobs keep pointers to these elements' tracks, which growing
    // the vector would invalidate.
    std::vector<CutResult> cuts(channels);
    std::vector<BurnInCut> burns;
    std::vector<std::string> names;
    for (size_t ci = 0; ci < channels; ++ci) {
        const ExportChannel& ch = span.channels[ci];
        const std::string stem = channels > 1 && !ch.label.empty() ? "cut_" + ch.label : "cut";
        const std::string cut_path = temp + "/" + stem + ".mp4";
        Share share{&control, double(ci) / total, 1.0 / total};
        if (export_cut(ch.pieces, cut_path, inner_of(&share), &cuts[ci]) != 0)
            return fail(cuts[ci].error);
        const ExportPiece& first = ch.pieces.front();
        if (cuts[ci].start_us < first.from_us)
            notes->push_back(path + "/" + stem + ".mp4 starts at " +
                             export_format_time(cuts[ci].start_us) + " of " + first.path +
                             ", the key frame before " + export_format_time(first.from_us));
        if (cuts[ci].track.fixes.empty())
            notes->push_back(first.path + " has no GPS track in the span; the cut has " +
                             (cuts[ci].track.accel.empty() ? "none" : "its G-force readings only"));
        if (options.cuts) {
            names.push_back(stem + ".mp4");
            std::vector<std::string> beside;
            if (!cuts[ci].track.fixes.empty() &&
                export_write_track_files(cuts[ci].track, cuts[ci].picture_us, temp + "/" + stem,
                                         &beside, error) != 0)
                return fail(*error);
            // Drops the temporary folder and the slash, leaving a name that stays right after the
            // rename.
            for (const std::string& b : beside)
                names.push_back(b.substr(temp.size() + 1));
        }
        BurnInCut burn;
        burn.path = cut_path;
        burn.track = &cuts[ci].track;
        // Adds the cut's real start, not the requested one, since the cut may begin earlier at a
        // key frame.
        burn.zero_us = export_channel_zero_us(span, ci) + cuts[ci].start_us;
        burn.out_path = temp + "/" + stem + "_burned.mp4";
        burns.push_back(burn);
    }
    if (options.burn_in) {
        Share share{&control, double(channels) / total, double(channels) * burn_weight / total};
        if (export_burn_in_all(burns, options.burn, inner_of(&share), error) != 0)
            return fail(*error);
        for (const BurnInCut& b : burns)
            names.push_back(b.out_path.substr(temp.size() + 1));
        // Only the burned-in versions asked for: the cuts they came from go.
        if (!options.cuts)
            for (const BurnInCut& b : burns)
                unlink(b.path.c_str());
    }
    // The last point where a cancel still discards everything; after the rename the folder stays.
    if (export_cancelled(control))
        return fail("cancelled");
    // The message is built before fail() runs, so errno is read before the clean-up can change it.
    if (rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot write " + path + ": " + std::strerror(errno));
    for (const std::string& n : names)
        written->push_back(path + "/" + n);
    export_report(control, 1.0);
    return 0;
}
