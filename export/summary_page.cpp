#include "summary_page.h"

#include "export_time.h"
#include "gps/gpx_export.h"
#include "gps/telemetry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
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

std::string mark_row(const char* what, const TelemetryTrack& t, int64_t cut_us)
{
    const Telemetry m = gps_telemetry_at(t, cut_us);
    std::string row = "<tr><th>" + std::string(what) + "</th>";
    if (!m.valid)
        return row + "<td colspan=\"3\">no GPS fix</td></tr>\n";
    row += "<td>" + format("%.6f, %.6f", m.latitude, m.longitude) + "</td>";
    row += "<td>" + (m.has_speed ? format("%.1f km/h", m.speed_mps * 3.6) : std::string("—")) +
           "</td>";
    row +=
        "<td>" + (m.has_course ? format("%.0f°", m.course_deg) : std::string("—")) + "</td></tr>\n";
    return row;
}

// The track drawn flat (longitude scaled by the latitude's cosine).
std::string track_svg(const GpsTrack& track)
{
    if (track.fixes.empty())
        return "<p>No track.</p>\n";
    double lat0 = 1e9, lat1 = -1e9, lon0 = 1e9, lon1 = -1e9;
    for (const GpsFix& f : track.fixes) {
        lat0 = std::min(lat0, f.latitude);
        lat1 = std::max(lat1, f.latitude);
        lon0 = std::min(lon0, f.longitude);
        lon1 = std::max(lon1, f.longitude);
    }
    const double k = std::cos((lat0 + lat1) / 2 * M_PI / 180);
    const double w = std::max((lon1 - lon0) * k, 1e-6), h = std::max(lat1 - lat0, 1e-6);
    const double size = 360, scale = size / std::max(w, h);
    // Centred: a track along one axis sits in the middle of the square.
    const double left = 20 + (size - w * scale) / 2, top = 20 + (size - h * scale) / 2;
    auto x = [&](const GpsFix& f) { return left + (f.longitude - lon0) * k * scale; };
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
    svg += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"6\" fill=\"#202080\"/>\n", x(b), y(b));
    svg += format("<text x=\"20\" y=\"395\" font-size=\"12\">%.0f m across</text>\n",
                  std::max(w, h) * 111320);
    return svg + "</svg>\n";
}

// Speed over the cut's time, with the marks as lines.
std::string speed_svg(const TelemetryTrack& t, const SummaryChannel& c)
{
    if (t.fixes.empty())
        return "";
    const double dur = double(std::max<int64_t>(c.duration_us, 1));
    const int steps = 200;
    std::vector<double> v(steps + 1, NAN);
    double top = 1;
    for (int i = 0; i <= steps; ++i) {
        const Telemetry m = gps_telemetry_at(t, int64_t(dur * i / steps));
        if (m.valid && m.has_speed) {
            v[size_t(i)] = m.speed_mps * 3.6;
            top = std::max(top, v[size_t(i)]);
        }
    }
    top = std::ceil(top / 10) * 10;
    std::string pts;
    for (int i = 0; i <= steps; ++i)
        if (std::isfinite(v[size_t(i)]))
            pts += format("%.1f,%.1f ", 40 + 560.0 * i / steps, 170 - 150 * v[size_t(i)] / top);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"620\" height=\"200\" "
                      "viewBox=\"0 0 620 200\" class=\"speed\">\n"
                      "<rect width=\"620\" height=\"200\" fill=\"#f4f4f0\"/>\n"
                      "<line x1=\"40\" y1=\"170\" x2=\"600\" y2=\"170\" stroke=\"#888\"/>\n"
                      "<line x1=\"40\" y1=\"20\" x2=\"40\" y2=\"170\" stroke=\"#888\"/>\n";
    svg += format("<text x=\"2\" y=\"25\" font-size=\"11\">%.0f km/h</text>\n", top);
    svg += "<text x=\"2\" y=\"174\" font-size=\"11\">0</text>\n";
    svg += format("<text x=\"560\" y=\"190\" font-size=\"11\">%.1f s</text>\n", dur / 1e6);
    for (int64_t mark : {c.mark_in_us, c.mark_out_us}) {
        const double x = 40 + 560.0 * double(mark) / dur;
        svg += format("<line x1=\"%.1f\" y1=\"20\" x2=\"%.1f\" y2=\"170\" stroke=\"#2060c0\" "
                      "stroke-dasharray=\"4 3\"/>\n",
                      x, x);
    }
    svg +=
        "<polyline fill=\"none\" stroke=\"#c03030\" stroke-width=\"2\" points=\"" + pts + "\"/>\n";
    return svg + "</svg>\n";
}
} // namespace

std::string export_html_escape(const std::string& text)
{
    // The XML escape, and the apostrophe too, for attributes in single quotes.
    std::string out;
    for (char c : gps_xml_escape(text)) {
        if (c == '\'')
            out += "&#39;";
        else
            out += c;
    }
    return out;
}

std::string export_summary_page(const std::vector<SummaryChannel>& channels,
                                const std::vector<SummaryFile>& files, int64_t created_utc_us)
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Wayloom export</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em;color:#222}"
        "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
        "th,td{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top}"
        "th{background:#eee}td.num{text-align:right}code{font-size:90%}"
        "svg{margin:0.5em 1em 0.5em 0;border:1px solid #ccc}\n"
        "</style>\n</head>\n<body>\n<h1>Wayloom export</h1>\n";
    page += "<p>Made " + export_html_escape(gps_format_utc(created_utc_us)) + " (" +
            export_html_escape(local_text(created_utc_us)) +
            "). Every file of this folder is listed with its SHA-256 below and in "
            "<code>SHA256SUMS</code> (check with <code>sha256sum -c SHA256SUMS</code>).</p>\n";
    for (const SummaryChannel& c : channels) {
        TelemetryTrack t;
        gps_telemetry_build(c.track, created_utc_us + 86400000000LL, &t);
        page += "<h2>" + export_html_escape(c.label.empty() ? c.cut : c.label + ": " + c.cut) +
                "</h2>\n";
        page += "<p>From <code>" + export_html_escape(c.source) + "</code> at " +
                export_format_time(c.start_us) + ", " +
                format("%.3f", double(c.duration_us) / 1e6) + " s long.</p>\n";
        int64_t utc0 = 0;
        const bool has_utc = cut_utc_start(c.track, &utc0);
        page += "<table>\n<tr><th></th><th>UTC</th><th>local time</th><th></th></tr>\n";
        page += when_row("start", has_utc, utc0, 0);
        page += when_row("mark in", has_utc, utc0 + c.mark_in_us, c.mark_in_us);
        page += when_row("mark out", has_utc, utc0 + c.mark_out_us, c.mark_out_us);
        page += when_row("end", has_utc, utc0 + c.duration_us, c.duration_us);
        page += "</table>\n<table>\n";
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
        page += "<table>\n<tr><th></th><th>position</th><th>speed</th><th>heading</th></tr>\n";
        page += mark_row("mark in", t, c.mark_in_us);
        page += mark_row("mark out", t, c.mark_out_us);
        page += "</table>\n<div>\n" + track_svg(c.track) + speed_svg(t, c) + "</div>\n";
    }
    page += "<h2>Files</h2>\n<table>\n<tr><th>file</th><th>bytes</th><th>SHA-256</th></tr>\n";
    for (const SummaryFile& f : files)
        page += "<tr><td><code>" + export_html_escape(f.name) + "</code></td><td class=\"num\">" +
                std::to_string(f.size) + "</td><td><code>" + f.sha256 + "</code></td></tr>\n";
    page += "</table>\n</body>\n</html>\n";
    return page;
}
