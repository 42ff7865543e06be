/*
 * Keeps the playing clip's track, note, speed and file size under one lock and turns them into the
 * label's text. Start resets the state for a playback, SetTrack stores the track, and Update
 * rebuilds the text for a picture and writes the label only if needed. Clear sets the playback
 * number to 0, after which SetTrack and Update do nothing until the next Start.
 */
#include "telemetry_panel.h"

#include <sys/stat.h>

#include <utility>

#include "display_units.h"

void CTelemetryPanel::Start(unsigned number, const std::string& path,
                            std::shared_ptr<TrackCursor> known, const std::string& note)
{
    struct stat st;
    // -1 when the file's size cannot be read, which turns off the size check in Update for this
    // playback.
    const int64_t size = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    {
        std::lock_guard<std::mutex> hold(s_.lock);
        s_.number = number;
        s_.source.reset();
        s_.known = std::move(known);
        s_.known_path = path;
        s_.shown.clear();
        s_.path = path;
        s_.opened_size = size;
        // Makes the first Update look at the size at once.
        s_.size_checked_us = INT64_MIN;
        s_.still_written = false;
        s_.note = note;
        s_.note_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    }
    label_.SetWindowText("");
}

void CTelemetryPanel::Clear()
{
    {
        std::lock_guard<std::mutex> hold(s_.lock);
        s_.number = 0;
        s_.note.clear();
        s_.source.reset();
        s_.known.reset();
        s_.shown.clear();
    }
    label_.SetWindowText("");
}

std::shared_ptr<TrackCursor> CTelemetryPanel::KnownTrack(const char* path)
{
    std::lock_guard<std::mutex> hold(s_.lock);
    // The path must match exactly, which keeps a cursor read for one clip from being given to
    // another.
    if (!s_.known || !path || s_.known_path != path)
        return nullptr;
    return s_.known;
}

void CTelemetryPanel::SetTrack(std::shared_ptr<TrackCursor> track)
{
    std::lock_guard<std::mutex> hold(s_.lock);
    if (s_.number == 0)
        return; // stopped meanwhile
    s_.source = std::move(track);
}

std::shared_ptr<TrackCursor> CTelemetryPanel::Track()
{
    std::lock_guard<std::mutex> hold(s_.lock);
    return s_.source;
}

void CTelemetryPanel::Update(int64_t picture_us)
{
    std::string text;
    {
        std::lock_guard<std::mutex> hold(s_.lock);
        if (s_.number == 0)
            return;
        text = TelemetryLineText(s_.source.get(), picture_us, DisplayUnits());
        text = TelemetryLineWithSpeed(text, s_.speed);
        // After a look at 5,000,000 us the next comes at 6,000,000 or later, or at once when the
        // picture has jumped back before 5,000,000. Any difference in size counts, and once seen
        // it holds until Start, so the file is not looked at again.
        if (!s_.still_written && s_.opened_size >= 0 &&
            (s_.size_checked_us == INT64_MIN || picture_us < s_.size_checked_us ||
             picture_us >= s_.size_checked_us + 1000000)) {
            s_.size_checked_us = picture_us;
            struct stat st;
            s_.still_written = stat(s_.path.c_str(), &st) == 0 &&
                               static_cast<int64_t>(st.st_size) != s_.opened_size;
        }
        if (s_.still_written)
            text += (text.empty() ? "" : "\n") +
                    TelemetryMessage("该片段仍在写入中：总时长是打开时的长度", "");
        if (!s_.note.empty()) {
            if (std::chrono::steady_clock::now() < s_.note_until)
                text += (text.empty() ? "" : "\n") + s_.note;
            else
                s_.note.clear();
        }
        // A hover text leaves `shown` as it was, so comparing the text alone could leave the hover
        // text standing.
        if (text == s_.shown && !s_.label_taken)
            return;
        s_.shown = text;
        s_.label_taken = false;
    }
    label_.SetWindowText(text.c_str());
}

void CTelemetryPanel::SetNote(const std::string& note, int seconds)
{
    std::lock_guard<std::mutex> hold(s_.lock);
    s_.note = note;
    s_.note_until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    s_.shown.clear();
}

void CTelemetryPanel::ForgetShown()
{
    std::lock_guard<std::mutex> hold(s_.lock);
    s_.shown.clear();
}

void CTelemetryPanel::SetHoverText(const std::string& text)
{
    {
        // Also an empty line (a clip without a track) is written back.
        std::lock_guard<std::mutex> hold(s_.lock);
        s_.label_taken = true;
    }
    label_.SetWindowText(text.c_str());
}

void CTelemetryPanel::SetSpeed(double speed)
{
    std::lock_guard<std::mutex> hold(s_.lock);
    s_.speed = speed;
}
