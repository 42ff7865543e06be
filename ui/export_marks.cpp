/*
 * Keeps the start and end marks of a span in microseconds and turns them into a span to export,
 * slider positions or a note. ExportMarkForKey alone changes the marks; the other functions read
 * them. The path stored with the marks says whose clock they are on.
 */
#include "export_marks.h"

#include <algorithm>
#include <climits>

#include "export/export_time.h"
#include "platform/translate.h"

namespace
{
constexpr int64_t kBeforeUs = 20 * 1000000, kAfterUs = 10 * 1000000;
}

bool ExportMarkForKey(unsigned key, const std::string& path, int64_t picture_us,
                      int64_t duration_us, ExportMarks* marks)
{
    if (key != 'I' && key != 'O' && key != 'X')
        return false;
    if (marks->path != path)
        *marks = ExportMarks();
    marks->path = path;
    picture_us = std::max<int64_t>(0, picture_us);
    if (key == 'I' || key == 'X') {
        marks->has_in = true;
        // At 5 s, x marks from 0, not -15 s, to 15 s; with a known length of 12 s the end becomes
        // 12 s.
        marks->in_us = key == 'I' ? picture_us : std::max<int64_t>(0, picture_us - kBeforeUs);
    }
    if (key == 'O' || key == 'X') {
        marks->has_out = true;
        marks->out_us = key == 'O' ? picture_us : picture_us + kAfterUs;
        if (duration_us > 0)
            marks->out_us = std::min(marks->out_us, duration_us);
    }
    // A start set at or after the old end drops that end, leaving the start alone.
    if (key == 'I' && marks->has_out && marks->out_us <= marks->in_us)
        marks->has_out = false;
    // With no start before it, an end marks everything from 0. An end at 0 gives an empty span,
    // which ExportMarksReady refuses.
    if (key == 'O' && (!marks->has_in || marks->in_us >= marks->out_us)) {
        marks->has_in = true;
        marks->in_us = 0;
    }
    return true;
}

bool ExportMarksReady(const ExportMarks& marks, const std::string& path)
{
    return !path.empty() && marks.path == path && marks.has_in && marks.has_out &&
           marks.out_us > marks.in_us;
}

std::string ExportTripKey(const std::string& first_clip)
{
    return "trip:" + first_clip;
}

void ExportMarksInClip(const ExportMarks& m, int64_t offset_us, int64_t duration_us, int* in_ms,
                       int* out_ms)
{
    *in_ms = *out_ms = -1;
    const int64_t end_us = duration_us > 0 ? offset_us + duration_us : INT64_MAX;
    auto inside = [&](int64_t t) { return t >= offset_us && t <= end_us; };
    // For a clip from 60 s to 120 s, a span of 50 s to 70 s gives 0 and 10000.
    if (m.has_in && m.has_out) {
        if (m.out_us < offset_us || m.in_us > end_us)
            return;
        *in_ms = int((std::max(m.in_us, offset_us) - offset_us) / 1000);
        *out_ms = int((std::min(m.out_us, end_us) - offset_us) / 1000);
        return;
    }
    // Both ends count as inside, so a lone mark where two clips meet shows in both.
    if (m.has_in && inside(m.in_us))
        *in_ms = int((m.in_us - offset_us) / 1000);
    if (m.has_out && inside(m.out_us))
        *out_ms = int((m.out_us - offset_us) / 1000);
}

std::string ExportMarksText(const ExportMarks& marks)
{
    if (marks.has_in && marks.has_out)
        return std::string(AfxTranslate("片段")) + " " + export_format_time(marks.in_us) +
               "\u2013" + export_format_time(marks.out_us);
    if (marks.has_in)
        return std::string(AfxTranslate("入点")) + " " + export_format_time(marks.in_us);
    if (marks.has_out)
        return std::string(AfxTranslate("出点")) + " " + export_format_time(marks.out_us);
    return "";
}
