// The package's summary page: one HTML file with everything inline (styles,
// the map's picture as a data: URL, the track and the chart of the speed
// and the G-force as SVG), so that it opens offline anywhere.
// Pure functions, any thread.
#pragma once
#include "gps/gps_fix.h"

#include <cstdint>
#include <string>
#include <vector>

// One channel's cut as the page shows it.
struct SummaryChannel {
    std::string label;    // "front", "rear" or ""
    std::string cut;      // the cut's file name in the package
    std::string source;   // the first clip's file name
    int64_t start_us = 0; // the cut's start on that clip's clock
    int64_t duration_us = 0;
    int64_t mark_in_us = 0, mark_out_us = 0; // the marks on the cut's clock
    GpsTrack track;                          // on the cut's clock
    std::string make, model, layout;         // empty when not known
    bool has_clock_offset = false;
    int64_t clock_offset_us = 0; // GPS UTC less the camera's own clock at the start
};

struct SummaryFile {
    std::string name; // relative to the package
    int64_t size = 0;
    std::string sha256;
};

// The page for the channels and the files of the package. `created_utc_us`
// is when it was made. Times are shown in UTC and in the system's local
// time (with its offset). `map_png` (PNG bytes, may be empty) is the map
// view's picture of the track, shown inline instead of the page's own
// drawing of it. Speed and the horizontal G-force share one chart.
std::string export_summary_page(const std::vector<SummaryChannel>& channels,
                                const std::vector<SummaryFile>& files, int64_t created_utc_us,
                                const std::string& map_png = std::string());

// Text made safe inside HTML elements and attribute values.
std::string export_html_escape(const std::string& text);
