// How the picture is looked at: live scrubbing on the seek bar (key-frame
// pictures while it is dragged, the exact one on release, the time under the
// pointer while hovering), one picture back (','), the digital zoom (Ctrl and
// the wheel in the picture, a drag to pan, 'Z' back to 1x), and the time and
// speed over the picture (the caption; 'T' and the menu).
#include <algorithm>
#include <chrono>

#include "display_units.h"
#include "picture_caption.h"
#include "picture_zoom.h"
#include "platform/post_later.h"
#include "platform/text_label.h"
#include "platform/translate.h"
#include "player_commands.h"
#include "resource.h"
#include "time_text.h"
#include "wayloom_dlg.h"

namespace
{
// The zoom's notches from 1x to 8x (each is a fourth root of 2).
constexpr int kZoomNotchesMax = 12;
// How long the time under the pointer stays in the telemetry line.
constexpr std::chrono::milliseconds kHoverShownFor{1500};

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// ---- scrubbing -------------------------------------------------------------

void CWayloomDlg::ScrubTo(int position_ms)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return;
    scrubbing.store(true);
    // The time follows the thumb at once; the picture at the throttle's pace.
    elapsed_label.SetWindowText(FormatElapsed(position_ms).c_str());
    MoveTimelineCursor(position_ms);
    if (scrub.Move(position_ms, NowMs())) {
        BeginTracePiece();
        player_seek_key_frame_to(position_ms);
    } else if (scrub.Waiting() && !scrub_tick_posted) {
        scrub_tick_posted = true;
        const int64_t wait = std::max<int64_t>(1, scrub.TickDueMs() - NowMs());
        AfxPostMessageLater(GetSafeHwnd(), WM_SCRUB_TICK, 0, 0, static_cast<unsigned>(wait));
    }
}

LRESULT CWayloomDlg::OnScrubTick(WPARAM, LPARAM)
{
    scrub_tick_posted = false;
    if (!scrub.Dragging() || play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    int position = 0;
    if (scrub.Tick(NowMs(), &position)) {
        BeginTracePiece();
        player_seek_key_frame_to(position);
    } else if (scrub.Waiting()) {
        scrub_tick_posted = true;
        const int64_t wait = std::max<int64_t>(1, scrub.TickDueMs() - NowMs());
        AfxPostMessageLater(GetSafeHwnd(), WM_SCRUB_TICK, 0, 0, static_cast<unsigned>(wait));
    }
    return 0;
}

void CWayloomDlg::EndScrub()
{
    scrub.Release();
    scrubbing.store(false);
}

LRESULT CWayloomDlg::OnSliderHover(WPARAM wp, LPARAM lp)
{
    if (static_cast<int>(wp) != IDC_SEEK_BAR || play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    const int64_t ms = static_cast<int64_t>(lp);
    std::string text = FormatElapsed(ms);
    text.pop_back(); // "hh:mm:ss", without the elapsed label's slash
    text = TelemetryMessage("指针处 %s", text);
    std::shared_ptr<const TelemetrySource> source = CurrentTelemetry();
    const std::string there = TelemetryCaptionText(source.get(), ms * 1000, DisplayUnits());
    if (!there.empty())
        text += "\n" + there;
    // Held there a moment, as the timeline's values at the pointer are.
    timeline_hover_until.store(
        std::chrono::steady_clock::now().time_since_epoch().count() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kHoverShownFor).count());
    telemetry_panel.SetHoverText(text); // the line comes back once the moment has passed
    if (!hover_end_posted) {
        hover_end_posted = true;
        AfxPostMessageLater(GetSafeHwnd(), WM_HOVER_SHOWN, 0, 0,
                            static_cast<unsigned>(kHoverShownFor.count()) + 50);
    }
    return 0;
}

LRESULT CWayloomDlg::OnHoverShown(WPARAM, LPARAM)
{
    hover_end_posted = false;
    if (play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    if (TimelineHoverShown()) {
        // Moved over the bar again meanwhile: looked at again when that has stood.
        hover_end_posted = true;
        AfxPostMessageLater(GetSafeHwnd(), WM_HOVER_SHOWN, 0, 0, 200);
        return 0;
    }
    const int64_t picture = picture_time_us.load();
    if (picture != INT64_MIN)
        UpdateTelemetryLine(picture);
    return 0;
}

// ---- one picture back ------------------------------------------------------

bool CWayloomDlg::StepBack()
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return false;
    Pause();
    BeginTracePiece();
    player_step_back();
    return true;
}

// ---- the digital zoom ------------------------------------------------------

void CWayloomDlg::VideoMouse(VideoMouseKind kind, int button, int x, int y)
{
    const WPARAM what = static_cast<WPARAM>(static_cast<int>(kind) | (button << 8));
    PostMessage(WM_VIDEO_MOUSE, what,
                MAKELPARAM(static_cast<WORD>(std::clamp(x, 0, 0xFFFF)),
                           static_cast<WORD>(std::clamp(y, 0, 0xFFFF))));
}

LRESULT CWayloomDlg::OnVideoMouse(WPARAM wp, LPARAM lp)
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    const auto kind = static_cast<VideoMouseKind>(wp & 0xFF);
    const int button = static_cast<int>((wp >> 8) & 0xFF);
    const int x = LOWORD(static_cast<uintptr_t>(lp)), y = HIWORD(static_cast<uintptr_t>(lp));
    constexpr int kLeft = 1, kWheelUp = 4, kWheelDown = 5;
    switch (kind) {
    case VideoMouseKind::press:
        if ((button == kWheelUp || button == kWheelDown) && GetKeyState(VK_CONTROL) < 0) {
            const int next =
                std::clamp(zoom_notches + (button == kWheelUp ? 1 : -1), 0, kZoomNotchesMax);
            if (next != zoom_notches)
                player_zoom_at(next - zoom_notches, x, y);
            zoom_notches = next;
            return 0;
        }
        if (button == kLeft && zoom_notches > 0) {
            // Zoomed, the press may begin a drag: a click is known on release.
            zoom_dragging = true;
            zoom_drag_moved = false;
            zoom_drag_at = CPoint(x, y);
            return 0;
        }
        OnVideoClicked(0, 0);
        return 0;
    case VideoMouseKind::drag:
        if (zoom_dragging && (x != zoom_drag_at.x || y != zoom_drag_at.y)) {
            player_zoom_pan(x - zoom_drag_at.x, y - zoom_drag_at.y);
            zoom_drag_at = CPoint(x, y);
            zoom_drag_moved = true;
        }
        return 0;
    case VideoMouseKind::release:
        if (button == kLeft && zoom_dragging) {
            zoom_dragging = false;
            if (!zoom_drag_moved)
                OnVideoClicked(0, 0);
        }
        return 0;
    }
    return 0;
}

bool CWayloomDlg::ResetZoom()
{
    if (play_state.load() == PLAY_STATE_STOPPED)
        return false;
    zoom_notches = 0;
    zoom_dragging = false;
    player_zoom_reset();
    return true;
}

// ---- the caption -----------------------------------------------------------

bool CWayloomDlg::CaptionWanted() const
{
    return full_screen.load() ? caption_full_screen.load() : caption_window.load();
}

void CWayloomDlg::UpdatePictureCaption(int64_t picture_us, bool redraw)
{
    std::string text;
    if (CaptionWanted() && picture_us != INT64_MIN && play_state.load() != PLAY_STATE_STOPPED) {
        std::shared_ptr<const TelemetrySource> source = CurrentTelemetry();
        text = TelemetryCaptionText(source.get(), picture_us, DisplayUnits());
    }
    const int px = CaptionFontPx(video_height.load());
    {
        // Made and handed over under the lock, so that of two threads the
        // later text is the one that stays.
        std::lock_guard<std::mutex> hold(caption_lock);
        const bool same = text == caption_text && (text.empty() || px == caption_px);
        if (same && !redraw)
            return;
        if (!same) {
            caption_text = text;
            caption_px = px;
            if (text.empty()) {
                picture_caption_set(nullptr);
            } else {
                TextLabel label = AfxRenderTextLabel(text, px);
                auto image = std::make_shared<CaptionImage>();
                image->width = label.width;
                image->height = label.height;
                image->pixels = std::move(label.argb);
                picture_caption_set(std::move(image));
            }
        }
    }
    // A paused picture is not drawn again by itself.
    if (redraw || play_state.load() == PLAY_STATE_PAUSED)
        player_video_area_changed();
}

void CWayloomDlg::ClearPictureCaption()
{
    std::lock_guard<std::mutex> hold(caption_lock);
    caption_text.clear();
    picture_caption_set(nullptr);
}

void CWayloomDlg::ToggleCaption()
{
    FlipCaption(full_screen.load());
}

void CWayloomDlg::FlipCaption(bool of_full_screen)
{
    std::atomic<bool>& flag = of_full_screen ? caption_full_screen : caption_window;
    flag.store(!flag.load());
    CaptionChoice choice;
    choice.full_screen = caption_full_screen.load();
    choice.window = caption_window.load();
    SaveCaptionChoice(choice);
    UpdateCaptionMenu();
    UpdatePictureCaption(picture_time_us.load(), true);
}

void CWayloomDlg::OnCaptionChoice(UINT id)
{
    // The menu is the window's: each item says where, and flips that one.
    FlipCaption(id == ID_CAPTION_FULL_SCREEN);
}

void CWayloomDlg::UpdateCaptionMenu()
{
    auto mark = [](bool on) { return std::string(on ? "✓ " : "    "); };
    SetMenuItems(
        ID_CAPTION_MENU,
        {{ID_CAPTION_FULL_SCREEN, mark(caption_full_screen.load()) + AfxTranslate("全屏时 (T)")},
         {ID_CAPTION_WINDOW, mark(caption_window.load()) + AfxTranslate("窗口中 (T)")}});
}
