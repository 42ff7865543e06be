#include "accel_export.h"

#include "demuxer.h"

#include <cerrno>
#include <cstring>

int gps_write_accel_csv(const AccelSample* samples, size_t count, FILE* out)
{
    std::fprintf(out, "%s\n", kAccelCsvHeader);
    for (size_t i = 0; i < count; ++i) {
        const AccelSample& a = samples[i];
        std::fprintf(out, "%.6f,%.4f,%.4f,%.4f\n", a.time_s, double(a.x_g), double(a.y_g),
                     double(a.z_g));
    }
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}

int gps_export_accel_main(const char* path, FILE* out, FILE* err)
{
    if (!path || !*path) {
        std::fprintf(err, "wayloom: --export-accel needs a video file\n");
        return 1;
    }
    DemuxerContext* ctx = nullptr;
    const int ret = demuxer_open(&ctx, path, nullptr, nullptr);
    if (ret < 0) {
        char msg[256];
        demuxer_error_text(ret, msg, sizeof msg);
        std::fprintf(err, "wayloom: cannot read %s: %s\n", path, msg);
        return 1;
    }
    if (ctx->accel_sample_count < 1) {
        demuxer_close(&ctx);
        std::fprintf(err, "wayloom: %s has no accelerometer data\n", path);
        return 1;
    }
    const int written =
        gps_write_accel_csv(ctx->accel_samples, size_t(ctx->accel_sample_count), out);
    demuxer_close(&ctx);
    if (written != 0) {
        std::fprintf(err, "wayloom: cannot write the CSV: %s\n", std::strerror(errno));
        return 3;
    }
    return 0;
}
