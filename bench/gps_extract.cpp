// Times the GPS track extraction of one file: gps_extract_bench FILE [RUNS]
// Prints the number of points and the best wall time of RUNS opens, in ms,
// then the number of accelerometer readings attached by the same opens.
#include "demuxer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/proc_io.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gps_extract_bench FILE [RUNS]\n");
        return 1;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    double best = 1e30;
    int points = 0, accel = 0;
    long long read_per_open = 0;
    for (int i = 0; i < runs; ++i) {
        const long long r0 = wayloom_test::process_bytes_read();
        const auto t0 = std::chrono::steady_clock::now();
        DemuxerContext* ctx = nullptr;
        if (demuxer_open(&ctx, argv[1], nullptr, nullptr) < 0) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        points = ctx->gps_point_count;
        accel = ctx->accel_sample_count;
        demuxer_close(&ctx);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (ms < best)
            best = ms;
        read_per_open = wayloom_test::process_bytes_read() - r0;
    }
    // read_kib includes the demuxer's own reads of the header and moov.
    std::printf("points %d best_ms %.3f read_kib %.1f accel %d\n", points, best,
                read_per_open / 1024.0, accel);
    return 0;
}
