/*
 * Ties the engine's reports to playbacks through a counter: Begin raises it, and each posted
 * message carries its value at posting, for the window to compare on receipt. The title passes
 * from Begin to EngineOpened under a lock, as they run on different threads. For an outside file,
 * ExpectOutside comes before the start and OutsideStarted after it.
 */
#include "playback_session.h"

#include <glib.h>

#include "platform/shell.h"
#include "platform/translate.h"
#include "player_messages.h"
#include "resource.h"

unsigned CPlaybackSession::Begin(const std::string& title)
{
    const unsigned number = number_.fetch_add(1) + 1;
    std::lock_guard<std::mutex> hold(title_lock_);
    loaded_title_ = title;
    return number;
}

bool CPlaybackSession::TakeStopRequest()
{
    const unsigned number = number_.load();
    // Both numbers are 0 before the first playback, so a request made then is refused too.
    if (stop_requested_for_ == number)
        return false;
    stop_requested_for_ = number;
    return true;
}

void CPlaybackSession::EngineOpened()
{
    {
        std::lock_guard<std::mutex> hold(title_lock_);
        window_.SetWindowText(loaded_title_.c_str());
    }
    window_.PostMessage(WM_PLAYBACK_OPENED, number_.load(), 0);
    // The engine reports the duration once it has opened the file.
    if (outside_playback_.load() != 0 && number_.load() == outside_playback_.load())
        outside_opened_.store(true);
}

void CPlaybackSession::EnginePostStopped(bool input_refused)
{
    WPARAM number = number_.load();
    stop_reports_posted_.fetch_add(1);
    window_.PostMessage(WM_PLAYER_STOPPED, number, input_refused ? 1 : 0);
}

void CPlaybackSession::EngineShowMessageBox(const char* text)
{
    AfxMessageBox(text ? text : "", MB_OK);
}

void CPlaybackSession::EngineShowOpenFailed(const char* path, const char* reason)
{
    // The box's own text first, as it always was; the file and why under it.
    std::string text = AfxTranslate(MSG_OPEN_FAILED);
    gchar* shown = g_filename_display_name(path ? path : "");
    text += std::string("\n\n") + shown;
    g_free(shown);
    if (reason && *reason)
        text += std::string("\n") + reason;
    AfxMessageBox(text.c_str(), MB_OK);
}

unsigned CPlaybackSession::ExpectOutside(bool has_path)
{
    const unsigned next = number_.load() + 1;
    outside_opened_.store(false);
    // Playback numbers start at 1, so 0 matches none and EngineOpened leaves the flag alone.
    outside_playback_.store(has_path ? next : 0);
    return next;
}

void CPlaybackSession::OutsideStarted(bool has_path, unsigned expected)
{
    // With playback 4 the latest, 5 is expected; a number still at 4 means Begin never ran.
    if (has_path && number_.load() != expected)
        outside_file_failed_ = true;
}
