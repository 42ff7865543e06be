// The dialog's map: the trace point the picture display reports, the three
// trace messages, the two map buttons, the page switches and the binding of
// the script bridge. Every map action is dropped or refused unless the last
// network poll found the network up (network_state 1).
//
// Every page call goes through trace_view (trace_view.h), in order: a call waits there while
// the page is busy with another one (the whole-track alert waits for the
// user, and handlers run meanwhile), so every played point is drawn, late
// rather than never, and no call waits inside another.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "coordinate_text.h"
#include "gps/track_cursor.h"
#include "map_pages.h"
#include "page_texts.h"
#include "platform/browser_folders.h"
#include "platform/shell.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace
{
// The map pages' own address scheme: wayloom://res/<page>, served from the
// folder the page was found in and from nothing else.
constexpr const char* kPageScheme = "wayloom";
constexpr const char* kPageHost = "res";

void ShowPage(CWebBrowser2& browser, const std::string& name)
{
    std::string path = FindMapPage(name);
    size_t slash = path.rfind('/');
    AfxServeFolder(kPageScheme, kPageHost, path.substr(0, slash));
    std::string uri = AfxServedUri(kPageScheme, kPageHost, path.substr(slash + 1));
    browser.Navigate(uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

// The course of fix `fix` of the track, in degrees, as the vehicle marker's
// third argument; "" when the fix has none (the marker then turns to the
// trace's own segment).
std::string TraceCourseText(const TrackCursor* track, size_t fix)
{
    if (!track || fix >= track->track.motion.size() || !track->track.motion[fix].has_course)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", track->track.motion[fix].course_deg);
    return text;
}
} // namespace

void CWayloomDlg::GetTracePoint(float* longitude, float* latitude)
{
    trace_view.GetCurrentPoint(longitude, latitude);
}

void CWayloomDlg::SetTraceFix(size_t fix_index)
{
    pending_trace_fix = static_cast<int64_t>(fix_index);
}

void CWayloomDlg::PostTracePoint(float longitude, float latitude)
{
    // The fix of the track cursor this point is, when the engine said.
    const int64_t fix = pending_trace_fix;
    pending_trace_fix = -1;
    if (network_state.load() != 1)
        return;
    trace_view.SetCurrentPoint(longitude, latitude);
    RememberPlace(longitude, latitude);
    // Every point is kept, in order, until the page is free to draw it: the
    // page may be busy with a call (the whole-trace alert waits for the user).
    if (longitude != 0.0f && latitude != 0.0f) {
        // A gap of the track, or a jump no vehicle makes, between the fix
        // drawn last and this one starts a new piece of the trace.
        std::string course;
        if (fix >= 0) {
            std::shared_ptr<TrackCursor> track = CurrentTrack();
            if (track && trace_before_fix >= 0 &&
                !track_cursor_joins(*track, static_cast<size_t>(trace_before_fix),
                                    static_cast<size_t>(fix)))
                trace_view.QueueTraceBreak();
            trace_before_fix = fix;
            course = TraceCourseText(track.get(), static_cast<size_t>(fix));
        }
        trace_view.QueueTracePoint(FormatCoordinate(longitude), FormatCoordinate(latitude),
                                   std::move(course));
    }
    PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
}

void CWayloomDlg::BeginTracePiece(bool playback_start)
{
    // Queued behind the points drawn so far, so it falls between the last
    // point before the jump and the first one after it.
    // Sent from a posted message, not from here: a page call runs the window
    // loop, and the playback commands that call this must not be re-entered.
    if (network_state.load() != 1)
        return;
    trace_view.QueueTraceBreak();
    if (playback_start)
        trace_view.QueueTraceFollow();
    PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
}

LRESULT CWayloomDlg::OnShowTracePoint(WPARAM, LPARAM)
{
    trace_view.Send();
    return 0;
}

LRESULT CWayloomDlg::OnResetTrace(WPARAM, LPARAM)
{
    trace_view.QueueTraceReset();
    trace_view.Send();
    trace_view.SetCurrentPoint(0, 0);
    return 0;
}

LRESULT CWayloomDlg::OnShowWholeTrace(WPARAM, LPARAM)
{
    // Returns when the page's alert has been closed; the points played
    // meanwhile are drawn after it.
    trace_view.QueueWholeTrace();
    // Then in its own colour and in view (whole_track_view.cpp).
    trace_view.QueueWholeTrackShown();
    trace_view.Send();
    trace_view.SetCurrentPoint(0, 0);
    return 0;
}

void CWayloomDlg::AddTrackPoint(float longitude, float latitude)
{
    if (network_state.load() != 1)
        return;
    if (longitude == 0.0f || latitude == 0.0f)
        return;
    trace_view.SetCurrentPoint(longitude, latitude);
    RememberPlace(longitude, latitude);
    std::string a = FormatCoordinate(longitude), b = FormatCoordinate(latitude);
    if (collecting_track_points) {
        pending_track_points.push_back({std::move(a), std::move(b)});
    } else {
        trace_view.QueueTrackPoint(std::move(a), std::move(b));
        trace_view.Send();
    }
}

void CWayloomDlg::BeginTrackPoints()
{
    collecting_track_points = true;
    pending_track_points.clear();
}

void CWayloomDlg::EndTrackPoints()
{
    // A page round trip per point would bound a long track's loading; one
    // exchange carries them all. The window loop runs while the page works,
    // so the collection is closed before the send: a point added meanwhile
    // goes to the page on its own.
    std::vector<std::vector<std::string>> points;
    points.swap(pending_track_points);
    collecting_track_points = false;
    trace_view.QueueTrackPoints(std::move(points));
    trace_view.Send();
}

void CWayloomDlg::BeginTrackPiece()
{
    if (network_state.load() != 1)
        return;
    // The points collected so far go first, then the break, in order.
    if (collecting_track_points && !pending_track_points.empty()) {
        std::vector<std::vector<std::string>> points;
        points.swap(pending_track_points);
        trace_view.QueueTrackPoints(std::move(points));
    }
    trace_view.QueueTrackBreak();
    if (!collecting_track_points)
        trace_view.Send();
}

void CWayloomDlg::RequestWholeTrace()
{
    if (network_state.load() == 1)
        PostMessage(WM_SHOW_WHOLE_TRACE, 0, 0);
}

void CWayloomDlg::OnClearTrack()
{
    if (network_state.load() == 1)
        PostMessage(WM_RESET_TRACE, 0, 0);
    FocusVideoArea();
}

void CWayloomDlg::ShowMapPage()
{
    map_page_shown = true;
    // What the map page posts (a click on the whole track), from our pages only.
    const std::string ours = std::string(kPageScheme) + "://" + kPageHost + "/";
    browser.SetScriptMessageHandler([this, ours](const std::string& uri, const std::string& text) {
        if (map_page_shown && uri.rfind(ours, 0) == 0)
            OnPageMessage(uri, text);
    });
    ShowPage(browser, "baidumap.htm");
}

void CWayloomDlg::ShowOfflinePage()
{
    map_page_shown = false;
    ShowPage(browser, "offline.htm");
}

LRESULT CWayloomDlg::OnShowNetworkPage(WPARAM wp, LPARAM)
{
    if (closing)
        return 0;
    if (wp == 1)
        ShowMapPage();
    else
        ShowOfflinePage();
    return 0;
}

void CWayloomDlg::OnDocumentComplete(LPDISPATCH, VARIANT*)
{
    // A page just loaded has no trip line yet, and reads as written.
    trips.ForgetTrackShown();
    if (trace_view.Page().IsBound()) {
        SendPageTexts();
        if (trips.Active())
            trips.SendTrack();
        ShowStartView();
        return;
    }
    LPDISPATCH document = browser.GetDocument();
    if (!document)
        return;
    trace_view.Page().AttachDocument(document);
    document->Release();
    if (CWnd* button = GetDlgItem(IDC_SHOW_TRACK_ONLY)) {
        button->ShowWindow(SW_HIDE);
        button->ShowWindow(SW_SHOW);
    }
    SendPageTexts();
    if (trips.Active())
        trips.SendTrack();
    ShowStartView();
}

void CWayloomDlg::SendPageTexts()
{
    // Only where a catalogue translates them: otherwise the page reads as
    // written already. The table goes as data, one argument of one call.
    std::string table = PageTextsJson();
    if (table == "{}")
        return;
    trace_view.QueuePageTexts(table);
    PostMessage(WM_SHOW_TRACE_POINT, 0, 0);
}
