/*
 * Builds the export's HTML page as one string, with its styles, drawings and map picture inline so
 * that it needs no other file to display. For each channel export_summary_page builds the
 * telemetry and the horizontal G-force once, then hands them to the table rows and the chart.
 * Times within a cut are microseconds from its start, and UTC is had by adding the cut's start as
 * the GPS fixes give it. Missing data becomes a dash or a few words in its cell, so the tables
 * keep their shape. Nothing here reads or writes files.
 */
#include "summary_page.h"

#include "export_time.h"
#include "gps/gpx_export.h"
#include "gps/telemetry.h"
#include "gps/track_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
// Every conversion in fmt must take a double, since the arguments are always passed as three
// doubles; printf ignores those left over. Text beyond 127 characters is cut off, so a longer
// fragment of markup needs a larger buffer.
std::string format(const char* fmt, double a, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// "2024-03-09 11:30:00 -0300" in the system's zone.
std::string local_text(int64_t utc_us)
{
    const time_t t = time_t(utc_us / 1000000);
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return "";
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &tm);
    return text;
}

// The UTC of the cut's time 0, from its first fix that has one.
bool cut_utc_start(const GpsTrack& track, int64_t* utc_us)
{
    for (const GpsFix& f : track.fixes)
        if (f.has_utc) {
            *utc_us = f.utc_us - f.time_us;
            return true;
        }
    return false;
}

// Both branches open and leave a third cell, so the row has its heading and three cells with or
// without a UTC. utc_us is not looked at when has_utc is false, which lets the caller pass a sum
// built on 0.
std::string when_row(const char* what, bool has_utc, int64_t utc_us, int64_t cut_us)
{
    std::string row = "<tr><th>" + std::string(what) + "</th><td>";
    if (has_utc)
        row += export_html_escape(gps_format_utc(utc_us)) + "</td><td>" +
               export_html_escape(local_text(utc_us));
    else
        row += "not known</td><td>";
    row += "</td><td>" + export_format_time(cut_us) + " in the cut</td></tr>\n";
    return row;
}

// The horizontal G-force of the cut's readings, as the window's timeline
// shows it (the axis carrying gravity left out).
std::vector<SeriesSample> horizontal_g(const GpsTrack& track)
{
    std::vector<double> t;
    std::vector<float> xyz;
    for (const AccelSample& a : track.accel) {
        t.push_back(a.time_s);
        // The axes are interleaved, three floats for each entry of t, so both vectors must grow
        // together.
        xyz.insert(xyz.end(), {a.x_g, a.y_g, a.z_g});
    }
    return series_horizontal_g(t.data(), xyz.data(), t.size());
}

// The reading nearest `cut_us`, within half a second; "—" without one.
std::string g_text(const std::vector<SeriesSample>& g, int64_t cut_us)
{
    const double t = double(cut_us) / 1e6;
    // The search needs g in order of time. It finds the first reading not before t, and the one
    // before that is then compared with it: for t = 4.0 and readings at 3.9 and 4.2, the search
    // gives 4.2 and the comparison picks 3.9. On a tie the later one stays.
    auto it = std::lower_bound(g.begin(), g.end(), t,
                               [](const SeriesSample& s, double v) { return s.time_s < v; });
    const SeriesSample* best = nullptr;
    if (it != g.end())
        best = &*it;
    if (it != g.begin() && (!best || t - std::prev(it)->time_s < best->time_s - t))
        best = &*std::prev(it);
    // Covers an empty series too, where best is still null. A reading exactly 0.5 s away is
    // accepted.
    if (!best || std::fabs(best->time_s - t) > 0.5)
        return "—";
    return format("%.2f g", double(best->value));
}

std::string mark_row(const char* what, const TelemetryTrack& t, const std::vector<SeriesSample>& g,
                     int64_t cut_us)
{
    const Telemetry m = gps_telemetry_at(t, cut_us);
    std::string row = "<tr><th>" + std::string(what) + "</th>";
    if (!m.valid) {
        // One cell spans position, speed and heading. The G-force is still added below, as it
        // comes from the accelerometer readings and needs no fix.
        row += "<td colspan=\"3\">no GPS fix</td>";
    } else {
        row += "<td>" + format("%.6f, %.6f", m.latitude, m.longitude) + "</td>";
        row += "<td>" + (m.has_speed ? format("%.1f km/h", m.speed_mps * 3.6) : std::string("—")) +
               "</td>";
        row += "<td>" + (m.has_course ? format("%.0f°", m.course_deg) : std::string("—")) + "</td>";
    }
    return row + "<td>" + g_text(g, cut_us) + "</td></tr>\n";
}

// The track drawn flat (longitude scaled by the latitude's cosine).
std::string track_svg(const GpsTrack& track)
{
    if (track.fixes.empty())
        return "<p>No track.</p>\n";
    // The limits start inside out, so the first fix sets all four.
    double lat0 = 1e9, lat1 = -1e9, lon0 = 1e9, lon1 = -1e9;
    for (const GpsFix& f : track.fixes) {
        lat0 = std::min(lat0, f.latitude);
        lat1 = std::max(lat1, f.latitude);
        lon0 = std::min(lon0, f.longitude);
        lon1 = std::max(lon1, f.longitude);
    }
    // A degree of longitude shrinks with the cosine of the latitude; scaling by it at the middle
    // latitude makes both directions comparable. At 60 degrees k is 0.5.
    const double k = std::cos((lat0 + lat1) / 2 * M_PI / 180);
    // The floor keeps the division below from being by zero when there is a single fix or the car
    // never moved.
    const double w = std::max((lon1 - lon0) * k, 1e-6), h = std::max(lat1 - lat0, 1e-6);
    // The longer side fills 360 units of the 400, leaving a margin of 20. With w = 0.02 and h =
    // 0.01 the scale is 18,000, the drawing is 360 by 180 and top becomes 20 + 90 = 110.
    const double size = 360, scale = size / std::max(w, h);
    // Centred: a track along one axis sits in the middle of the square.
    const double left = 20 + (size - w * scale) / 2, top = 20 + (size - h * scale) / 2;
    auto x = [&](const GpsFix& f) { return left + (f.longitude - lon0) * k * scale; };
    // SVG's y grows downwards, so it is measured from the northernmost latitude.
    auto y = [&](const GpsFix& f) { return top + (lat1 - f.latitude) * scale; };
    std::string pts;
    for (const GpsFix& f : track.fixes)
        pts += format("%.1f,%.1f ", x(f), y(f));
    const GpsFix& a = track.fixes.front();
    const GpsFix& b = track.fixes.back();
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" "
                      "viewBox=\"0 0 400 400\" class=\"track\">\n"
                      "<rect width=\"400\" height=\"400\" fill=\"#f4f4f0\"/>\n"
                      "<polyline fill=\"none\" stroke=\"#c03030\" stroke-width=\"3\" points=\"" +
                      pts + "\"/>\n";
    svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"#208020\"/>", x(a), y(a));
    // The end is drawn after the start and covers it when the track returns to the same place.
    svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"#202080\"/>\n", x(b), y(b));
    // w and h are both in degrees of latitude by now, so one factor turns either into metres: 0.01
    // gives about 1113 m.
    svg += format("<text x=\"20\" y=\"395\" font-size=\"12\">%.0f m across</text>\n",
                  std::max(w, h) * 111320);
    return svg + "</svg>\n";
}

// Speed (red, left scale) and horizontal G-force (blue, right scale) over
// the cut's time, with the marks as dashed lines.
std::string chart_svg(const TelemetryTrack& t, const std::vector<SeriesSample>& g,
                      const SummaryChannel& c)
{
    if (t.fixes.empty() && g.empty())
        return "";
    // At least 1 us, because dur is a divisor throughout.
    const double dur = double(std::max<int64_t>(c.duration_us, 1));
    const int steps = 200;
    // One value for each of 201 columns, both ends included. NAN marks a column without a value,
    // and polyline leaves such columns out.
    std::vector<double> v(steps + 1, NAN);
    double top = 1;
    for (int i = 0; i <= steps && !t.fixes.empty(); ++i) {
        const Telemetry m = gps_telemetry_at(t, int64_t(dur * i / steps));
        if (m.valid && m.has_speed) {
            v[size_t(i)] = m.speed_mps * 3.6;
            top = std::max(top, v[size_t(i)]);
        }
    }
    // The scale's top is rounded up to a multiple of 10: 87.3 km/h gives 90. As top starts at 1, a
    // car that stands still gets a scale to 10 and not a division by zero.
    top = std::ceil(top / 10) * 10;
    // The G-force per column: its highest reading, so that a short jolt shows.
    std::vector<double> gv(steps + 1, NAN);
    double g_top = 0.5;
    for (const SeriesSample& s : g) {
        // The column of the reading: 2.5 s into a 10 s cut is 50. Readings outside the cut are
        // skipped, which also keeps the rounded index within gv.
        const double at = s.time_s * 1e6 / dur * steps;
        if (at < 0 || at > steps)
            continue;
        double& cell = gv[size_t(std::lround(at))];
        // The first reading of a column has to replace the NAN before std::max can be used.
        cell = std::isfinite(cell) ? std::max(cell, double(s.value)) : double(s.value);
        g_top = std::max(g_top, double(s.value));
    }
    // Rounded up to a quarter: 0.62 becomes 0.75. The scale never tops out below 0.5 g, so light
    // noise does not fill the chart.
    g_top = std::ceil(g_top * 4) / 4;
    // Maps columns to x from 40 to 580 and values to y from 170 at zero up to 20 at the scale's
    // top; 45 on a scale of 90 lands at 95. The axes and marks use the same numbers and must
    // change with them. A gap is bridged by a straight line between its neighbours.
    auto polyline = [&](const std::vector<double>& vals, double scale, const char* colour) {
        std::string pts;
        for (int i = 0; i <= steps; ++i)
            if (std::isfinite(vals[size_t(i)]))
                pts += format("%.1f,%.1f ", 40 + 540.0 * i / steps,
                              170 - 150 * vals[size_t(i)] / scale);
        return pts.empty() ? std::string()
                           : "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                                 "\" stroke-width=\"2\" points=\"" + pts + "\"/>\n";
    };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"200\" "
                      "viewBox=\"0 0 640 200\" class=\"speed\">\n"
                      "<rect width=\"640\" height=\"200\" fill=\"#f4f4f0\"/>\n"
                      "<line x1=\"40\" y1=\"170\" x2=\"580\" y2=\"170\" stroke=\"#888\"/>\n"
                      "<line x1=\"40\" y1=\"20\" x2=\"40\" y2=\"170\" stroke=\"#888\"/>\n";
    if (!t.fixes.empty()) {
        svg += format("<text x=\"2\" y=\"25\" font-size=\"11\" fill=\"#c03030\">%.0f km/h</text>\n",
                      top);
        svg += "<text x=\"2\" y=\"174\" font-size=\"11\">0</text>\n";
    }
    if (!g.empty()) {
        svg += "<line x1=\"580\" y1=\"20\" x2=\"580\" y2=\"170\" stroke=\"#888\"/>\n";
        svg += format("<text x=\"584\" y=\"25\" font-size=\"11\" fill=\"#2050b0\">%.2f g</text>\n",
                      g_top);
        svg += "<text x=\"584\" y=\"174\" font-size=\"11\">0 g</text>\n";
    }
    svg += format("<text x=\"520\" y=\"190\" font-size=\"11\">%.1f s</text>\n", dur / 1e6);
    // The legend names what is drawn.
    svg += "<text x=\"40\" y=\"190\" font-size=\"11\">";
    if (!t.fixes.empty())
        svg += "<tspan fill=\"#c03030\" dx=\"0\">speed</tspan>";
    if (!g.empty())
        svg += "<tspan fill=\"#2050b0\" dx=\"10\">G-force (horizontal)</tspan>";
    svg += "</text>\n";
    for (int64_t mark : {c.mark_in_us, c.mark_out_us}) {
        const double x = 40 + 540.0 * double(mark) / dur;
        svg += format("<line x1=\"%.1f\" y1=\"20\" x2=\"%.1f\" y2=\"170\" stroke=\"#208020\" "
                      "stroke-dasharray=\"4 3\"/>\n",
                      x, x);
    }
    // Speed comes last and so lies over the G-force where they cross.
    svg += polyline(gv, g_top, "#2050b0") + polyline(v, top, "#c03030");
    return svg + "</svg>\n";
}

// The map view's picture, inline as a data: URL.
std::string map_img(const std::string& png)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Four digits for every three bytes begun: 5 bytes need (5 + 2) / 3 * 4 = 8.
    b64.reserve((png.size() + 2) / 3 * 4);
    for (size_t i = 0; i < png.size(); i += 3) {
        // Packs three bytes into 24 bits, with zeros for those past the end. The casts through
        // uint8_t matter where char is signed: a byte of 0x80 or more would otherwise spread ones
        // over the higher bits.
        const uint32_t n = uint32_t(uint8_t(png[i])) << 16 |
                           (i + 1 < png.size() ? uint32_t(uint8_t(png[i + 1])) << 8 : 0) |
                           (i + 2 < png.size() ? uint32_t(uint8_t(png[i + 2])) : 0);
        b64 += kDigits[n >> 18 & 63];
        b64 += kDigits[n >> 12 & 63];
        // A last group of two bytes gives three digits and one "=", a last group of one byte gives
        // two and "==".
        b64 += i + 1 < png.size() ? kDigits[n >> 6 & 63] : '=';
        b64 += i + 2 < png.size() ? kDigits[n & 63] : '=';
    }
    return "<img class=\"map\" alt=\"the track on the map\" src=\"data:image/png;base64," + b64 +
           "\">\n";
}
} // namespace

std::string export_html_escape(const std::string& text)
{
    // The XML escape, and the apostrophe too, for attributes in single quotes.
    std::string out;
    // The apostrophe is replaced after the XML escape; done before it, the ampersand of its entity
    // would be escaped again.
    for (char c : gps_xml_escape(text)) {
        if (c == '\'')
            out += "&#39;";
        else
            out += c;
    }
    return out;
}

// Writes the head, the map picture if there is one, a section for each channel in the order given,
// and the table of files. Text from outside, such as names, labels and the camera's make, must
// pass through export_html_escape before it joins the page.
std::string export_summary_page(const std::vector<SummaryChannel>& channels,
                                const std::vector<SummaryFile>& files, int64_t created_utc_us,
                                const std::string& map_png)
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Wayloom export</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em;color:#222}"
        "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
        "th,td{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top}"
        "th{background:#eee}td.num{text-align:right}code{font-size:90%}"
        "svg,img.map{margin:0.5em 1em 0.5em 0;border:1px solid #ccc;vertical-align:top}"
        "img.map{max-width:100%}\n"
        "</style>\n</head>\n<body>\n<h1>Wayloom export</h1>\n";
    page += "<p>Made " + export_html_escape(gps_format_utc(created_utc_us)) + " (" +
            export_html_escape(local_text(created_utc_us)) +
            "). Every file of this folder is listed with its SHA-256 below and in "
            "<code>SHA256SUMS</code> (check with <code>sha256sum -c SHA256SUMS</code>).</p>\n";
    if (!map_png.empty())
        page += "<h2>Map</h2>\n<p>The track on the map, as the map view showed it at the "
                "export.</p>\n" +
                map_img(map_png);
    for (const SummaryChannel& c : channels) {
        TelemetryTrack t;
        // The second argument is the time of the export plus one day, in microseconds.
        gps_telemetry_build(c.track, created_utc_us + 86400000000LL, &t);
        page += "<h2>" + export_html_escape(c.label.empty() ? c.cut : c.label + ": " + c.cut) +
                "</h2>\n";
        page += "<p>From <code>" + export_html_escape(c.source) + "</code> at " +
                export_format_time(c.start_us) + ", " +
                format("%.3f", double(c.duration_us) / 1e6) + " s long.</p>\n";
        // Stays 0 when no fix has a UTC; the rows below then print "not known" and ignore the
        // sums.
        int64_t utc0 = 0;
        const bool has_utc = cut_utc_start(c.track, &utc0);
        page += "<table>\n<tr><th></th><th>UTC</th><th>local time</th><th></th></tr>\n";
        page += when_row("start", has_utc, utc0, 0);
        page += when_row("mark in", has_utc, utc0 + c.mark_in_us, c.mark_in_us);
        page += when_row("mark out", has_utc, utc0 + c.mark_out_us, c.mark_out_us);
        page += when_row("end", has_utc, utc0 + c.duration_us, c.duration_us);
        page += "</table>\n<table>\n";
        // The offset is printed with its sign turned: a clock_offset_us of -2,500,000 reads as a
        // camera clock +2.5 s from GPS time.
        page +=
            "<tr><th>clock</th><td>" +
            std::string(has_utc ? "times from the GPS fixes (UTC)"
                                : "no GPS time: times on the clip's own clock") +
            (c.has_clock_offset ? format("; the camera's clock is %+.1f s from GPS time (applied)",
                                         -double(c.clock_offset_us) / 1e6)
                                : std::string("")) +
            "; track shift 0 s</td></tr>\n";
        page += "<tr><th>camera</th><td>" +
                export_html_escape(c.make.empty() && c.model.empty()
                                       ? std::string("make and model not known")
                                       : c.make + " " + c.model) +
                "; GPS layout " + export_html_escape(c.layout.empty() ? "none" : c.layout) +
                "</td></tr>\n</table>\n";
        const std::vector<SeriesSample> g = horizontal_g(c.track);
        page += "<table>\n<tr><th></th><th>position</th><th>speed</th><th>heading</th>"
                "<th>G-force</th></tr>\n";
        page += mark_row("mark in", t, g, c.mark_in_us);
        page += mark_row("mark out", t, g, c.mark_out_us);
        // With the map view's picture above, the track is not drawn again.
        page += "</table>\n<div>\n" + (map_png.empty() ? track_svg(c.track) : std::string()) +
                chart_svg(t, g, c) + "</div>\n";
    }
    page += "<h2>Files</h2>\n<table>\n<tr><th>file</th><th>bytes</th><th>SHA-256</th></tr>\n";
    // The hash goes in as it is, unlike the name, so it must be plain hex digits.
    for (const SummaryFile& f : files)
        page += "<tr><td><code>" + export_html_escape(f.name) + "</code></td><td class=\"num\">" +
                std::to_string(f.size) + "</td><td><code>" + f.sha256 + "</code></td></tr>\n";
    page += "</table>\n</body>\n</html>\n";
    return page;
}
