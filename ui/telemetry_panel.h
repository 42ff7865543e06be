// CTelemetryPanel: the line under the map with the values at the picture on
// screen (telemetry_line.h), the notes shown under it for a while, and the
// track cursor of the clip that plays, which the engine hands over once it
// has opened the file (or which a trip's probe read already).
//
// Threads: Start, Clear, Label and SetHoverText on the window thread; the
// rest from any thread (the engine's demux thread hands the cursor over, its
// event loop updates the line). One lock guards the state; the label is
// written outside it.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gps/track_cursor.h"
#include "platform/dialog.h"
#include "telemetry_line.h"

class CTelemetryPanel
{
  public:
    CTelemetryPanel() = default;
    CTelemetryPanel(const CTelemetryPanel&) = delete;
    CTelemetryPanel& operator=(const CTelemetryPanel&) = delete;

    // The label the line is written into (bound by the dialog's data exchange).
    CStatic& Label() { return label_; }

    // Readies the line for playback `number` (never 0) of the file at `path`:
    // `known` is the cursor read for it already (a trip's probe, a track from
    // another device; null none), `note` the line shown under it for 10 s.
    // The file's size is taken now, so that one still being written is said.
    void Start(unsigned number, const std::string& path, std::shared_ptr<TrackCursor> known,
               const std::string& note);
    // Stopped: no line, no cursor, no note.
    void Clear();

    // The cursor read before the open for `path` (null when none or another
    // file's). Demux thread.
    std::shared_ptr<TrackCursor> KnownTrack(const char* path);
    // The opened clip's cursor; dropped when the playback stopped meanwhile.
    void SetTrack(std::shared_ptr<TrackCursor> track);
    // The playing clip's cursor (null before the open and without a track).
    std::shared_ptr<TrackCursor> Track();

    // Writes the line for `picture_us` into the label when it changed.
    void Update(int64_t picture_us);
    // Sets the note under the line for `seconds`; the next Update shows it.
    void SetNote(const std::string& note, int seconds);
    // The next Update writes the label even when its text did not change (the
    // units changed, or something else stood in the label meanwhile).
    void ForgetShown();
    // Shows `text` in place of the line until the next Update that writes it.
    // Window thread.
    void SetHoverText(const std::string& text);
    // The playback speed, said on the line while it is not 1x from the next
    // Update on. Any thread.
    void SetSpeed(double speed);

  private:
    CStatic label_;
    // Guarded by lock_: the playback number (0 when stopped), the clip's
    // cursor, the cursor read before the open (and its path), and the last
    // text sent to the label.
    struct Shared {
        std::mutex lock;
        unsigned number = 0;
        std::shared_ptr<TrackCursor> source;
        std::shared_ptr<TrackCursor> known;
        std::string known_path;
        std::string shown;
        bool label_taken = false; // a hover text stands in the label instead
        // A note under the line ("已保存 ..."), shown until note_until.
        std::string note;
        std::chrono::steady_clock::time_point note_until;
        // The file's size when it was opened: one that grows is still being
        // written, and the engine keeps the duration it had then, so the
        // line says so. Looked at once a second of playback.
        std::string path;
        int64_t opened_size = -1;
        int64_t size_checked_us = INT64_MIN;
        bool still_written = false;
        double speed = 1; // the playback speed (player/playback_speed.h)
    };
    Shared s_;
};
