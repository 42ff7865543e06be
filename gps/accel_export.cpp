/*
 * Turns a video's accelerometer readings into CSV. gps_export_accel opens the file through the
 * demuxer, optionally matches an external track, checks that there are readings and only then lets
 * gps_write_accel_csv write. Each failure ends in a report with a status and a line of text, and
 * each path after a successful open closes the demuxer context.
 */
#include "accel_export.h"

#include "demuxer.h"
#include "external_clip.h"

#include <cerrno>
#include <cstring>
#include <string>

int gps_write_accel_csv(const AccelSample* samples, size_t count, FILE* out)
{
    std::fprintf(out, "%s\n", kAccelCsvHeader);
    for (size_t i = 0; i < count; ++i) {
        const AccelSample& a = samples[i];
        std::fprintf(out, "%.6f,%.4f,%.4f,%.4f\n", a.time_s, double(a.x_g), double(a.y_g),
                     double(a.z_g));
    }
    // Write errors are collected here for all rows at once, since the single fprintf results are
    // ignored.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}

namespace
{

ExportReport failed(int status, const std::string& line)
{
    ExportReport r;
    r.status = status;
    r.lines.push_back(line);
    return r;
}

} // namespace

ExportReport gps_export_accel(const char* path, FILE* out)
{
    // A null external track skips the matching step.
    return gps_export_accel(path, out, nullptr);
}

ExportReport gps_export_accel(const char* path, FILE* out, const ExternalTrackFile* external)
{
    if (!path || !*path)
        return failed(1, "wayloom: --export-accel needs a video file");
    DemuxerContext* ctx = nullptr;
    const int ret = demuxer_open(&ctx, path, nullptr, nullptr);
    if (ret < 0) {
        char msg[AV_ERROR_MAX_STRING_SIZE * 2] = {0};
        demuxer_error_text(ret, msg, sizeof msg);
        return failed(1, std::string("wayloom: cannot read ") + path + ": " + msg);
    }
    ExportReport report;
    // The match decides only whether the export goes on; the rows below come from ctx either way.
    // Its message is reported on success as well as on failure.
    if (external) {
        ExternalClipMatch match;
        const bool matched = external_track_match(*external, ctx->format, path, &match);
        report.lines.push_back(match.message);
        if (!matched) {
            demuxer_close(&ctx);
            report.status = 1;
            return report;
        }
    }
    // Tested before the header row is written, so that a file without readings leaves `out`
    // untouched.
    if (ctx->accel_sample_count < 1) {
        demuxer_close(&ctx);
        report.status = 1;
        report.lines.push_back(std::string("wayloom: ") + path + " has no accelerometer data");
        return report;
    }
    const int written =
        gps_write_accel_csv(ctx->accel_samples, size_t(ctx->accel_sample_count), out);
    // The samples are read through ctx, so it may be closed only after the rows are written.
    demuxer_close(&ctx);
    if (written != 0)
        return failed(3, std::string("wayloom: cannot write the CSV: ") + std::strerror(errno));
    return report;
}
