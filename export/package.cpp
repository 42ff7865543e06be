/*
 * Builds a folder that holds the cuts of a span, their track files, stills, the original clips, a
 * summary page and checksums. All of it is written into a temporary folder beside the destination,
 * and one rename makes it appear under its real name; an error or a cancel before that removes the
 * temporary folder. The order matters: files are hashed once they are finished, the summary lists
 * those hashes, and SHA256SUMS comes last because it covers the summary too. The optional zip is
 * made from the finished folder, so its failure leaves the folder in place.
 */
#include "package.h"

#include "export_time.h"
#include "file_hash.h"
#include "media/media_open.h"
#include "output_file.h"
#include "still.h"
#include "summary_page.h"
#include "track_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{
std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_of(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be passed
    // to chdir.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The files below `dir`, relative to it, sorted.
void list_files(const std::string& dir, const std::string& prefix, std::vector<std::string>* out)
{
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            struct stat st;
            // lstat does not follow links, so a link is neither entered nor listed.
            if (lstat((dir + "/" + n).c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                list_files(dir + "/" + n, prefix + n + "/", out);
            else if (S_ISREG(st.st_mode))
                out->push_back(prefix + n);
        }
        closedir(d);
    }
    // Each level sorts the whole shared list again; the outermost call leaves the final order.
    std::sort(out->begin(), out->end());
}

// Tries `key` first and then `other`; empty when the container has neither.
std::string meta(const AVDictionary* m, const char* key, const char* other)
{
    const AVDictionaryEntry* e = av_dict_get(m, key, nullptr, 0);
    if (!e)
        e = av_dict_get(m, other, nullptr, 0);
    return e ? e->value : "";
}

// The camera's make and model as the container names them.
void camera_of(const std::string& path, std::string* make, std::string* model)
{
    AVFormatContext* fmt = nullptr;
    // A file that cannot be opened leaves both strings as they were; the package goes on without
    // them.
    if (media_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return;
    *make = meta(fmt->metadata, "make", "com.apple.quicktime.make");
    *model = meta(fmt->metadata, "model", "com.apple.quicktime.model");
    avformat_close_input(&fmt);
}

// Runs zip inside `parent`, so that the paths in the archive start with the folder's own name.
// zip_temp is a bare file name for the same reason: it is resolved after the chdir.
int run_zip(const std::string& parent, const std::string& name, const std::string& zip_temp)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -errno;
    if (pid == 0) {
        // No shell: the names go to zip as they are. "--" ends its options.
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        // The child leaves through _exit, which does not flush the stdio buffers it shares by copy
        // with the parent. 127 also stands for a zip program that could not be started.
        if (chdir(parent.c_str()) != 0)
            _exit(127);
        execlp("zip", "zip", "-q", "-r", "-X", zip_temp.c_str(), "--", name.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -errno;
    // Whatever went wrong in the child comes back as -EIO, which export_package turns into its
    // message about the zip program.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -EIO;
}
} // namespace

// Writes a line in the form that sha256sum reads: the hash, two spaces, the name. A name with a
// backslash, newline or carriage return is escaped, since a raw newline would split the line in
// two.
std::string export_sha256sums_line(const std::string& hex, const std::string& name)
{
    if (name.find_first_of("\\\n\r") == std::string::npos)
        return hex + "  " + name + "\n";
    std::string escaped;
    for (char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    // The leading backslash tells the reader that the name is escaped: a name of "a", a newline
    // and "b" is written as a, backslash, n, b.
    return "\\" + hex + "  " + escaped + "\n";
}

int export_copy_checked(const std::string& from, const std::string& to, std::string* hex,
                        const ExportControl& control, std::string* error)
{
    // The source is hashed before the copy, and the finished copy is read back and compared with
    // that value at the end, so a source that changes in between is noticed as well.
    int err = export_sha256_file(from, hex);
    if (err < 0) {
        *error = "cannot read " + from + ": " + std::strerror(-err);
        return -1;
    }
    OutputFile file;
    err = output_file_begin(&file, to);
    int in = -1, out = -1;
    if (err == 0) {
        in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        out = ::open(file.temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        if (in < 0 || out < 0)
            err = -errno;
    }
    std::vector<char> buf(1 << 20);
    bool read_failed = false;
    while (err == 0) {
        // Polled before each block of 1 MiB, so a cancel does not wait for the whole file.
        if (export_cancelled(control)) {
            err = -ECANCELED;
            break;
        }
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = -errno;
            // Remembered because errno alone does not tell which of the two files the message must
            // name.
            read_failed = true;
            break;
        }
        if (n == 0)
            break;
        // write may take less than it was given or be interrupted; the loop goes on from `done`
        // until the block is out.
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                err = -errno;
            else if (w > 0)
                done += w;
        }
    }
    if (in >= 0)
        ::close(in);
    // Some filesystems report a failed write only at close, so its result counts, unless an
    // earlier error is already held.
    if (out >= 0 && ::close(out) != 0 && err == 0)
        err = -errno;
    if (err == 0)
        err = output_file_commit(&file);
    if (err != 0) {
        // Does nothing after a failed commit, which has removed the temporary file and cleared its
        // name.
        output_file_abandon(&file);
        *error = err == -ECANCELED ? "cancelled"
                 : read_failed     ? "cannot read " + from + ": " + std::strerror(-err)
                                   : "cannot write " + to + ": " + std::strerror(-err);
        return -1;
    }
    std::string copy;
    // At this point the copy already has its final name, so a mismatch must remove it from there.
    if (export_sha256_file(to, &copy) < 0 || copy != *hex) {
        unlink(to.c_str());
        *error = "the copy of " + from + " differs from it (SHA-256); it was removed";
        return -1;
    }
    return 0;
}

int export_package(const ExportSpan& span, const std::string& dir, const PackageOptions& options,
                   const ExportControl& control, std::vector<std::string>* written,
                   std::vector<std::string>* notes, std::string* error)
{
    struct stat st;
    std::string path = dir;
    // output_temp_folder and base_name split at the last slash, so "out/" would give an empty
    // name. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // lstat also finds a dangling link, which counts as existing too.
    if (lstat(path.c_str(), &st) == 0) {
        *error = path + " already exists; the package goes into a new folder";
        return -1;
    }
    const std::string parent = parent_of(path), name = base_name(path);
    std::string temp;
    if (const int err = output_temp_folder(path, &temp)) {
        *error = "cannot write " + path + ": " + std::strerror(-err);
        return -1;
    }
    const std::string originals = temp + "/originals", stills = temp + "/stills";
    if (mkdir(originals.c_str(), 0755) != 0 || mkdir(stills.c_str(), 0755) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        output_remove_tree(temp);
        return -1;
    }
    // Messages name the package's own folder, not the temporary one.
    auto fail = [&](std::string why) {
        // "x/.pkg.part.Ab12Cd/cut.mp4" in a message becomes "x/pkg/cut.mp4". `why` is taken by
        // value because callers pass *error itself, which is overwritten below.
        for (size_t at = why.find(temp); at != std::string::npos; at = why.find(temp, at))
            why.replace(at, temp.size(), path);
        *error = why;
        output_remove_tree(temp);
        return -1;
    };
    // The shares of the work, for the progress: a cut each, the burned-in
    // versions (an encode costs some six cuts' time), then the copies.
    std::vector<SummaryChannel> summary;
    const size_t channels = span.channels.size();
    // With two channels and burn-in the weights are 2 + 12 + 1 = 15: the cuts take the first 2/15
    // of the progress, the encodes run up to 14/15 and the copies fill the rest.
    const double burn_weight = options.burn_in ? 6.0 * double(channels) : 0.0;
    const double total_weight = double(channels) + burn_weight + 1.0;
    struct Share {
        const ExportControl* outer;
        double base, share;
    };
    // Wraps the caller's control so that a step's own 0..1 fills only its share. The result points
    // at *share, which must outlive the step; the cancel flag is passed on as it is.
    auto share_of = [&](Share* share) {
        ExportControl inner;
        inner.cancel = control.cancel;
        inner.data = share;
        inner.progress = [](void* d, double done) {
            const Share* s = static_cast<const Share*>(d);
            export_report(*s->outer, s->base + s->share * done);
        };
        return inner;
    };
    // Sized once, because the burn-in entries keep pointers to the tracks in it and growth would
    // move them.
    std::vector<CutResult> cuts(channels);
    std::vector<BurnInCut> burns;
    for (size_t ci = 0; ci < channels; ++ci) {
        const ExportChannel& ch = span.channels[ci];
        // The label is needed only to tell two channels apart: "cut_front" and "cut_rear", but
        // plain "cut" for one.
        const std::string stem = channels > 1 && !ch.label.empty() ? "cut_" + ch.label : "cut";
        const std::string cut_path = temp + "/" + stem + ".mp4";
        Share share{&control, double(ci) / total_weight, 1.0 / total_weight};
        CutResult& cut = cuts[ci];
        if (export_cut(ch.pieces, cut_path, share_of(&share), &cut) != 0)
            return fail(cut.error);
        BurnInCut burn;
        burn.path = cut_path;
        burn.track = &cut.track;
        // The cut's time 0 on the clock common to the channels: the first clip's start plus where
        // in that clip the cut begins. This allows a front and a rear cut to be lined up.
        burn.zero_us = export_channel_zero_us(span, ci) + cut.start_us;
        burn.out_path = temp + "/" + stem + "_burned.mp4";
        burns.push_back(burn);
        // Needs at least one piece in each channel.
        const ExportPiece& first = ch.pieces.front();
        // The cut can begin earlier than asked, so the user is told where it really starts.
        if (cut.start_us < first.from_us)
            notes->push_back(path + "/" + stem + ".mp4 starts at " +
                             export_format_time(cut.start_us) + " of " + first.path +
                             ", the key frame before " + export_format_time(first.from_us));
        std::vector<std::string> beside;
        // Track files are written only when there are GPS fixes; G-force readings alone get a note
        // instead.
        if (cut.track.fixes.empty())
            notes->push_back(first.path + " has no GPS track in the span; the cut has " +
                             (cut.track.accel.empty() ? "none" : "its G-force readings only"));
        else if (export_write_track_files(cut.track, cut.picture_us, temp + "/" + stem, &beside,
                                          error) != 0)
            return fail(*error);
        // The stills at the marks, on the first and the last clip's clocks.
        const std::string label = ch.label.empty() ? "picture" : ch.label;
        const ExportPiece& last = ch.pieces.back();
        // to_us is exclusive, so the last still is taken 1 ms before it, but not before the piece
        // begins.
        if (export_write_still(first.path, first.from_us, stills + "/" + label + "_in.png",
                               error) != 0 ||
            export_write_still(last.path, std::max<int64_t>(last.from_us, last.to_us - 1000),
                               stills + "/" + label + "_out.png", error) != 0)
            return fail(*error);
        SummaryChannel s;
        s.label = ch.label;
        s.cut = stem + ".mp4";
        s.source = base_name(first.path);
        s.start_us = cut.start_us;
        s.duration_us = cut.duration_us;
        // The marks are on the cut's clock. With a span starting at 10 s and a key frame at 9.2 s,
        // the mark-in is 0.8 s; 20 s of pieces then put the mark-out at 20.8 s, or at the cut's
        // end if that comes first.
        s.mark_in_us = first.from_us - cut.start_us;
        int64_t span_us = 0;
        for (const ExportPiece& p : ch.pieces)
            span_us += p.to_us - p.from_us;
        s.mark_out_us = std::min(cut.duration_us, s.mark_in_us + span_us);
        s.track = cut.track;
        // The first clip stands for the whole channel in the layout, camera and clock entries.
        const ClipInfo& clip = span.clips[ch.clips.front()];
        s.layout = clip.track.source;
        camera_of(first.path, &s.make, &s.model);
        // The offset is the GPS time less the camera's, from the container if it has one and
        // otherwise from the file name. A container start of 12:00:05 against a GPS start of
        // 12:00:00 gives -5 s.
        if (clip.has_gps_start && (clip.has_container_start || clip.name.has_time)) {
            s.has_clock_offset = true;
            s.clock_offset_us =
                clip.gps_start_us -
                (clip.has_container_start ? clip.container_start_us : clip.name.wall_us);
        }
        summary.push_back(s);
    }
    // Runs after all the cuts, since the entries in `burns` name finished cut files and their
    // tracks.
    if (options.burn_in) {
        Share share{&control, double(channels) / total_weight, burn_weight / total_weight};
        if (export_burn_in_all(burns, options.burn, share_of(&share), error) != 0)
            return fail(*error);
    }
    // The originals, each once even when both channels name it.
    std::vector<std::string> copied;
    size_t total = 0, done = 0;
    for (const ExportChannel& ch : span.channels)
        total += ch.pieces.size();
    for (const ExportChannel& ch : span.channels)
        for (const ExportPiece& p : ch.pieces) {
            // Counted before the duplicate check, because `total` counts repeated pieces as well.
            ++done;
            if (std::find(copied.begin(), copied.end(), p.path) != copied.end())
                continue;
            std::string target = originals + "/" + base_name(p.path);
            // The number is that of the originals copied so far: a second "a.mp4" after one copy
            // becomes "1_a.mp4".
            if (lstat(target.c_str(), &st) == 0) // same name from another folder
                target = originals + "/" + std::to_string(copied.size()) + "_" + base_name(p.path);
            std::string hex;
            if (export_copy_checked(p.path, target, &hex, control, error) != 0)
                return fail(*error);
            copied.push_back(p.path);
            export_report(control, (double(channels) + burn_weight + double(done) / double(total)) /
                                       total_weight);
        }
    // The summary lists every file but itself and SHA256SUMS.
    std::vector<std::string> names;
    // Taken before the page and the sums are written, so neither is in the list.
    list_files(temp, "", &names);
    std::vector<SummaryFile> files;
    for (const std::string& n : names) {
        SummaryFile f;
        f.name = n;
        if (lstat((temp + "/" + n).c_str(), &st) == 0)
            f.size = st.st_size;
        if (export_sha256_file(temp + "/" + n, &f.sha256) < 0)
            return fail("cannot read " + temp + "/" + n);
        files.push_back(f);
    }
    const std::string page =
        export_summary_page(summary, files, int64_t(time(nullptr)) * 1000000, options.map_png);
    // The flush brings a full disk to light here, where it can still be returned as a failure.
    auto write_string = [](FILE* out, const void* d) {
        const std::string* s = static_cast<const std::string*>(d);
        return std::fwrite(s->data(), 1, s->size(), out) == s->size() && std::fflush(out) == 0 ? 0
                                                                                               : -1;
    };
    if (export_write_text_file(temp + "/summary.html", write_string, &page, error) != 0)
        return fail(*error);
    // A page cannot contain its own hash, so its entry is added only after the page is written;
    // the sort then puts it in its place for SHA256SUMS.
    SummaryFile page_file;
    page_file.name = "summary.html";
    page_file.size = int64_t(page.size());
    export_sha256_file(temp + "/summary.html", &page_file.sha256);
    files.push_back(page_file);
    std::sort(files.begin(), files.end(),
              [](const SummaryFile& a, const SummaryFile& b) { return a.name < b.name; });
    std::string sums;
    for (const SummaryFile& f : files)
        sums += export_sha256sums_line(f.sha256, f.name);
    if (export_write_text_file(temp + "/SHA256SUMS", write_string, &sums, error) != 0)
        return fail(*error);
    // The last look at the cancel flag; once the folder has its real name the job runs to its end.
    if (export_cancelled(control))
        return fail("cancelled");
    // Both names lie in the same parent, so the whole package appears in one step.
    if (rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot write " + path + ": " + std::strerror(errno));
    // Filled only now, so that no path is reported for a package that was dropped. If the zip
    // fails below, these entries stay.
    for (const SummaryFile& f : files)
        written->push_back(path + "/" + f.name);
    written->push_back(path + "/SHA256SUMS");
    if (options.zip) {
        const std::string zip = path + ".zip";
        OutputFile zf;
        int err = output_file_begin(&zf, zip);
        if (err == 0) {
            unlink(zf.temp.c_str()); // zip makes its own file
            err = run_zip(parent, name, base_name(zf.temp));
        }
        // The rename replaces an archive already there under this name.
        if (err == 0)
            err = output_file_commit(&zf);
        // Does not go through `fail`: the temporary folder no longer exists under that name and
        // the package is to be kept.
        if (err != 0) {
            output_file_abandon(&zf);
            *error = "cannot write " + zip + ": " +
                     (err == -EIO ? std::string("the zip program failed") : std::strerror(-err));
            return -1; // the folder itself is whole and stays
        }
        written->push_back(zip);
    }
    export_report(control, 1.0);
    return 0;
}
