// Loading a file's whole GPS track onto the map without playing it.
//
// LoadGpsTrack opens the file with the same demuxer as the playback engine,
// offers every point to the window between BeginTrackPoints and
// EndTrackPoints (the window sends the ones with a fix to the page), and then
// starts a short-lived worker that asks the window to draw the whole trace,
// so the drawing request is handled after every point is on the page.
#pragma once
#include <string>

// What the loader needs of the main window.
class TrackWindow
{
  public:
    virtual ~TrackWindow() = default;
    // Sends one point to the page (longitude first, degrees). Window thread.
    virtual void AddTrackPoint(float longitude, float latitude) = 0;
    // Bracket the points of one load. In between, the window may hold the
    // points back and send them all together in EndTrackPoints, which
    // returns when they are on the page. Window thread.
    virtual void BeginTrackPoints() {}
    virtual void EndTrackPoints() {}
    // The next point starts a new piece of the whole-track line: the track
    // has a gap (more than 5 s) or a jump no vehicle makes before it
    // (gps/track_rules.h). Window thread, between the bracket's calls.
    virtual void BeginTrackPiece() {}
    // Posts the whole-trace request when online. Any thread; returns at once.
    virtual void RequestWholeTrace() = 0;
    // The window's play path buffer (500 bytes, NUL-terminated), emptied on
    // failure. Window thread.
    virtual char* TrackPlayPath() = 0;
    // `path` could not be opened, for `reason` (media_error_text): shows
    // "打开媒体文件失败！" (the window may add the file and the reason).
    // Window thread; returns when the box is answered.
    virtual void ShowOpenFailed(const char* path, const char* reason);
};

// Opens path (a POSIX path, used unchanged) and hands its track to window.
// 0 when the file was opened (with or without GPS data), -1 when it could not
// be opened or is not a video file; every outcome the user must know about is
// shown as a message box, and a failure also gets a line on standard error
// naming the file and the reason. A file the demuxer finds damaged (a clip
// cut short, without its index) whose GPS blocks can still be read has its
// track drawn without a box, and returns 0 with the path kept.
// Window thread; blocks it until every point is sent.
int LoadGpsTrack(TrackWindow* window, const std::string& path);

// The window the whole-trace worker reports to; LoadGpsTrack sets it. The
// window clears it (null) before it goes away: after that call returns no
// worker touches the old window. Any thread.
void SetTrackWindow(TrackWindow* window);

// The worker's entry (argument ignored): asks the current track window for
// the whole trace, if there is one; returns 0.
int WholeTraceThread(void* unused);

// Message-box texts of the loader.
#define MSG_TRACK_OPEN_FAILED "打开媒体文件失败！"
#define MSG_TRACK_NOT_VIDEO "不是标准的视频文件！"
#define MSG_TRACK_NO_GPS "该文件没有GPS数据！"
