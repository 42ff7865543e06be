// The engine's narrow view of the window it reports to.
//
// The main dialog implements this; tests and the console front end give their own.
// The engine holds a pointer to it from player_start until the next player_start and
// never frees it. Fields are plain words that both sides read and write whole.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct TrackCursor; // gps/track_cursor.h

#include "player_messages.h"

// The window's play_state.
enum PlayState : int {
    PLAY_STATE_STOPPED = 0,
    PLAY_STATE_PLAYING = 1,
    PLAY_STATE_PAUSED = 2,
};

// What the mouse did in the video area.
enum class VideoMouseKind : int {
    press,   // a button went down (buttons 4 and 5: the wheel turned)
    release, // a button came up
    drag,    // the pointer moved with the left button down
};

struct PlayerWindow {
    virtual ~PlayerWindow() = default;

    // Written by the window before player_start; read by the engine on the window
    // thread in player_start (into SDL_WINDOWID). X11 window id; 0 = no video window.
    unsigned long video_window_handle = 0;

    // Path of the file to play, UTF-8. The window thread's alone: it fills it before
    // player_start, which copies it for the playback, and empties it (first byte 0)
    // when the stopped notice says the file could not be played.
    char play_path[500] = {};

    // A PlayState. The window's alone to write (one writer); engine threads read
    // it. A click in the video area reaches the window through VideoClicked.
    std::atomic<int> play_state{PLAY_STATE_STOPPED};

    // Size of the video area in pixels and whether pictures may be shown there.
    // Written by the window thread, read by the event-loop thread.
    std::atomic<int> video_width{0};
    std::atomic<int> video_height{0};
    std::atomic<int> video_area_ready{0};

    // Total duration of the opened input in microseconds, 0 when unknown; called once
    // per playback on the demux thread (for a trip's clip that took over from the
    // one before, next_input.h, on the window thread inside its player_start).
    // Must return at once.
    virtual void SetTotalDuration(int64_t duration_us) = 0;

    // Position of the picture on screen (milliseconds) and its text "hh:mm:ss/";
    // called on the event-loop thread at most every 30 ms. Must return at once.
    virtual void SetElapsedTime(double position_ms, const char* text) = 0;

    // Presentation time (microseconds) of the picture just shown; called on the
    // event-loop thread for every picture shown. Must return at once.
    virtual void SetPictureTime(int64_t /*pts_us*/) {}

    // The clip's GPS track when the window has read it already (a trip's
    // probe) for the file at `path`, else null: the engine then keeps it
    // instead of reading the track again. Called once per playback on the
    // demux thread, before the file is opened. Must return at once.
    virtual std::shared_ptr<TrackCursor> KnownTrack(const char* /*path*/) { return nullptr; }

    // The track cursor of the file just opened (null: no track), which the
    // engine's matching asks for every picture; the window shares it (its
    // telemetry, the shift). Called once per playback on the demux thread,
    // before SetTotalDuration (for a clip that took over, with it, on the
    // window thread). Must return at once.
    virtual void SetTrackCursor(std::shared_ptr<TrackCursor> /*track*/) {}

    // The fix (index into the cursor's fixes) whose position the next
    // PostTracePoint carries; called just before it on the same thread.
    virtual void SetTraceFix(size_t /*fix_index*/) {}

    // The GPS point belonging to the picture just shown, longitude first, degrees;
    // called on the event-loop thread. Must return at once (post, never wait).
    virtual void PostTracePoint(float longitude, float latitude) = 0;

    // Last step of every engine shutdown, once per player_start: the window posts
    // WM_PLAYER_STOPPED to itself. `input_refused` when the file in play_path could
    // not be played: the window then empties play_path when it handles the notice,
    // on its own thread. Called on the event-loop thread, or on the window thread
    // when player_start could not start a playback. Must not call back into the
    // engine before returning.
    virtual void PostPlayerStopped(bool input_refused) = 0;

    // A click or a wheel turn in the video area (SDL owns its mouse buttons);
    // called on the event-loop thread, must return at once. The window flips
    // play_state between playing and paused and toggles the pause with
    // player_toggle_pause. The main dialog does that on its own thread (it posts
    // to itself); this default, for a window without a thread of its own (the
    // console front end, tests), does it on the calling thread, which is then
    // that window's one writer of play_state while a playback runs.
    virtual void VideoClicked();

    // Every button press and release in the video area and every move with the
    // left button down, with SDL's button number and the pointer in pixels of
    // the video area; called on the event-loop thread, must return at once.
    // This default takes a press of any button as VideoClicked, the click
    // that flips the pause; the main dialog also zooms with them.
    virtual void VideoMouse(VideoMouseKind kind, int button, int x, int y);

    // Shows one of the engine's modal message boxes ("打开媒体文件失败！", ...).
    // Called on any engine thread; blocks only that thread until dismissed.
    virtual void ShowMessageBox(const char* text) = 0;

    // The input could not be opened: `path` (the playback's copy of
    // play_path) and the reason as a user reads it (media_error_text). The
    // window shows "打开媒体文件失败！" (with the file and the reason, if it
    // likes). Called on the demux thread; blocks it like ShowMessageBox.
    virtual void ShowOpenFailed(const char* /*path*/, const char* /*reason*/)
    {
        ShowMessageBox(MSG_OPEN_FAILED);
    }
};
