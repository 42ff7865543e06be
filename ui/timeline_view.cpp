// The timeline in the main window: the strip of the playing clip's speed,
// height and G-force in a band taken from the bottom of the video area; its
// cursor follows the seek bar; a press or a drag moves the bar and the
// release seeks there as the bar's own release does; the pointer's values
// stand in the telemetry line for a moment; n and b jump to the next and
// previous mark, "时间轴标记" lists them, and the rules of the marks are
// chosen in "撞击阈值" and "超速标记" and remembered with the settings.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "display_units.h"
#include "platform/profile.h"
#include "platform/translate.h"
#include "player_commands.h"
#include "resource.h"
#include "time_text.h"
#include "trip/clip_lock.h"
#include "trip/clip_name.h"
#include "wayloom_dlg.h"

namespace
{
const char kSection[] = "Settings";
// The strip's height in pixels, taken from the video area while it shows.
constexpr int kStripHeight = 44;
constexpr std::chrono::milliseconds kHoverShownFor{1500};

// The choices of the two menus: g (impacts) and km/h (0: no speed marks).
constexpr double kImpactChoices[] = {0.2, 0.3, 0.4, 0.6, 0.8, 1.0};
constexpr int kSpeedChoices[] = {0, 50, 80, 100, 120, 130};
constexpr int kImpactCount = sizeof kImpactChoices / sizeof kImpactChoices[0];
constexpr int kSpeedCount = sizeof kSpeedChoices / sizeof kSpeedChoices[0];

int64_t SteadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

void CWayloomDlg::LoadTimelineRules()
{
    // Stored as hundredths of a g and whole km/h; anything else found there
    // falls back to the defaults.
    const int centi_g = AfxGetProfileInt(kSection, "ImpactThresholdCentiG", 40);
    timeline_rules.g_threshold = centi_g >= 5 && centi_g <= 1600 ? centi_g / 100.0 : 0.4;
    const int kmh = AfxGetProfileInt(kSection, "SpeedLimitKmh", 0);
    timeline_rules.speed_limit_kmh = kmh > 0 && kmh <= 400 ? kmh : 0;
    UpdateTimelineMenus();
}

void CWayloomDlg::UpdateTimelineMenus()
{
    std::vector<MenuEntry> impact;
    for (int i = 0; i < kImpactCount; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f g", kImpactChoices[i]);
        const bool chosen = std::fabs(kImpactChoices[i] - timeline_rules.g_threshold) < 1e-6;
        impact.push_back(
            {static_cast<UINT>(ID_IMPACT_FIRST + i), std::string(chosen ? "✓ " : "    ") + text});
    }
    SetMenuItems(ID_IMPACT_MENU, impact);

    std::vector<MenuEntry> speed;
    for (int i = 0; i < kSpeedCount; ++i) {
        std::string text = AfxTranslate("不标记");
        if (kSpeedChoices[i] > 0)
            text = std::to_string(kSpeedChoices[i]) + " km/h";
        const bool chosen = kSpeedChoices[i] == static_cast<int>(timeline_rules.speed_limit_kmh);
        speed.push_back({static_cast<UINT>(ID_SPEED_LIMIT_FIRST + i),
                         std::string(chosen ? "✓ " : "    ") + text});
    }
    SetMenuItems(ID_SPEED_LIMIT_MENU, speed);

    std::vector<MenuEntry> marks;
    const std::vector<TrackEvent>& events = timeline.Data().events;
    const size_t most = ID_TIMELINE_MARK_LAST - ID_TIMELINE_MARK_FIRST + 1;
    for (size_t i = 0; i < events.size() && i < most; ++i)
        marks.push_back({static_cast<UINT>(ID_TIMELINE_MARK_FIRST + i),
                         TimelineMarkText(events[i], DisplayUnits())});
    if (marks.empty())
        marks.push_back({ID_TIMELINE_MARKS_NONE, AfxTranslate("（空）"), false});
    SetMenuItems(ID_TIMELINE_MARKS_MENU, marks);
}

LRESULT CWayloomDlg::OnTimelineFill(WPARAM wp, LPARAM)
{
    if (!playback.IsCurrent(static_cast<unsigned>(wp)) || play_state.load() == PLAY_STATE_STOPPED)
        return 0;
    TimelineData data;
    timeline_locked.clear();
    timeline_over_trip = trips.Plays(play_path);
    if (timeline_over_trip) {
        // The whole trip, the clip that plays at its place in it.
        const ::Trip& now = trips.Session().Trips()[trips.Session().TripIndex()];
        timeline_spans = TimelineTripSpans(trips.Session().Clips(), now);
        timeline_clip = trips.Session().ClipIndex();
        data = TimelineSeriesOfTrip(trips.Session().Clips(), now, timeline_spans);
        for (size_t k = 0; k < now.clips.size() && k < timeline_spans.size(); ++k) {
            const ClipInfo& c = trips.Session().Clips()[now.clips[k].clip];
            if (clip_is_locked(c.path, c.name))
                timeline_locked.push_back(timeline_spans[k]);
        }
        timeline_clip_begin_s.store(
            timeline_clip < timeline_spans.size() ? timeline_spans[timeline_clip].begin_s : 0);
        if (data.speed_mps.empty() && data.height_m.empty() && data.g.empty()) {
            HideTimeline();
            return 0;
        }
    } else {
        std::shared_ptr<TrackCursor> track = CurrentTrack();
        if (!track || track->track.fixes.empty()) {
            HideTimeline();
            return 0;
        }
        data = TimelineSeriesOf(*track, slider.GetRangeMax() / 1000.0, TimelineHorizontalG(*track));
        timeline_spans.clear();
        timeline_clip = 0;
        timeline_clip_begin_s.store(0);
        ClipName name;
        clip_name_parse(play_path, &name);
        if (clip_is_locked(play_path, name))
            timeline_locked.push_back({data.begin_s, data.end_s - data.begin_s});
    }
    TimelineFindMarks(&data, timeline_rules, timeline_locked);
    timeline.SetData(std::move(data));
    timeline_dragging.store(false);
    MoveTimelineCursor(slider.GetPos());
    UpdateTimelineMenus();
    if (!timeline_wanted) {
        timeline_wanted = true;
        RelayOutForTimeline();
    }
    return 0;
}

void CWayloomDlg::HideTimeline()
{
    timeline_dragging.store(false);
    timeline_hover_until.store(0);
    // Between the clips of a trip (a clip played to its end, or a switch to
    // another) the strip stays: it shows the trips.Session(). Stop takes it away.
    const bool user_stopped =
        playback.StopRequestedFor(playback.Number()) && !trips.SwitchPending();
    if (!timeline_wanted ||
        (trips.Session().Active() && timeline_over_trip && !closing && !user_stopped))
        return;
    timeline_wanted = false;
    timeline.SetData(TimelineData{});
    UpdateTimelineMenus();
    RelayOutForTimeline();
}

void CWayloomDlg::RelayOutForTimeline()
{
    if (!GetSafeHwnd() || IsIconic() || IsFullScreen())
        return;
    CRect client;
    GetClientRect(&client);
    LayOutControls(client.Width(), client.Height());
}

void CWayloomDlg::PlaceTimeline(CRect* video)
{
    if (!timeline.GetSafeHwnd())
        return;
    if (!timeline_wanted || video->Height() < 3 * kStripHeight) {
        timeline.ShowWindow(SW_HIDE);
        return;
    }
    video->bottom -= kStripHeight;
    timeline.MoveWindow(video->left, video->bottom, video->Width(), kStripHeight, TRUE);
    timeline.ShowWindow(SW_SHOW);
}

void CWayloomDlg::MoveTimelineCursor(int position_ms)
{
    if (!timeline_dragging.load())
        timeline.SetCursor(timeline_clip_begin_s.load() + position_ms / 1000.0);
}

LRESULT CWayloomDlg::OnTimelineSeek(WPARAM, LPARAM lp)
{
    if (play_state.load() == PLAY_STATE_STOPPED || !timeline.HasData())
        return 0;
    // While the button is held the cursor follows the pointer, and the bar
    // and the label too inside the clip that plays; the picture goes there
    // when it is let go.
    timeline_dragging.store(true);
    const double t = static_cast<double>(lp) / 1000.0;
    timeline.SetCursor(t);
    const double in_clip = t - timeline_clip_begin_s.load();
    if (in_clip >= 0 && in_clip * 1000.0 <= slider.GetRangeMax()) {
        slider.SetPos(static_cast<int>(in_clip * 1000.0));
        if (play_state.load() == PLAY_STATE_PAUSED)
            elapsed_label.SetWindowText(FormatElapsed(slider.GetPos()).c_str());
    }
    return 0;
}

LRESULT CWayloomDlg::OnTimelineRelease(WPARAM, LPARAM lp)
{
    const bool was_dragging = timeline_dragging.exchange(false);
    if (!was_dragging || play_state.load() == PLAY_STATE_STOPPED || !timeline.HasData())
        return 0;
    SeekTimelineTo(static_cast<double>(lp) / 1000.0);
    FocusVideoArea();
    return 0;
}

void CWayloomDlg::SeekTimelineTo(double time_s)
{
    if (timeline_over_trip && !timeline_spans.empty()) {
        // The clip whose span holds the time; in a pause between two clips,
        // the start of the next.
        size_t k = timeline_spans.size() - 1;
        for (size_t i = 0; i < timeline_spans.size(); ++i)
            if (time_s < timeline_spans[i].begin_s + timeline_spans[i].length_s) {
                k = i;
                break;
            }
        const double in_clip = std::max(0.0, time_s - timeline_spans[k].begin_s);
        if (k != timeline_clip) {
            if (!trips.Session().Step(static_cast<int>(k) -
                                      static_cast<int>(trips.Session().ClipIndex())))
                return;
            trips.SetSeekMs(static_cast<int>(in_clip * 1000.0));
            timeline_clip = k;
            timeline_clip_begin_s.store(timeline_spans[k].begin_s);
            timeline.SetCursor(time_s);
            trips.PlayClip();
            return;
        }
        slider.SetPos(static_cast<int>(in_clip * 1000.0));
    } else {
        slider.SetPos(static_cast<int>(time_s * 1000.0));
    }
    SeekToBar();
}

bool CWayloomDlg::TimelineHoverShown() const
{
    return SteadyNow() < timeline_hover_until.load();
}

LRESULT CWayloomDlg::OnTimelineHover(WPARAM, LPARAM lp)
{
    if (!timeline.HasData())
        return 0;
    const double t = static_cast<double>(lp) / 1000.0;
    const std::string text = TimelineHoverText(t, timeline.ValuesAt(t), DisplayUnits());
    timeline_hover_until.store(
        SteadyNow() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kHoverShownFor).count());
    // The line is written again once the moment has passed.
    telemetry_panel.SetHoverText(text);
    return 0;
}

bool CWayloomDlg::JumpToTimelineMark(int direction)
{
    if (play_state.load() == PLAY_STATE_STOPPED || !timeline_wanted)
        return false;
    const std::vector<TrackEvent>& events = timeline.Data().events;
    if (events.empty())
        return false;
    const double now = timeline_clip_begin_s.load() + slider.GetPos() / 1000.0;
    const int i = direction > 0 ? track_event_next(events, now) : track_event_previous(events, now);
    if (i < 0)
        return true; // past the last (or before the first): the key is taken, nothing moves
    SeekTimelineTo(events[static_cast<size_t>(i)].start_s);
    return true;
}

void CWayloomDlg::OnTimelineMark(UINT id)
{
    const std::vector<TrackEvent>& events = timeline.Data().events;
    const size_t i = id - ID_TIMELINE_MARK_FIRST;
    if (play_state.load() == PLAY_STATE_STOPPED || i >= events.size())
        return;
    SeekTimelineTo(events[i].start_s);
    FocusVideoArea();
}

void CWayloomDlg::OnImpactThreshold(UINT id)
{
    const size_t i = id - ID_IMPACT_FIRST;
    if (i >= static_cast<size_t>(kImpactCount))
        return;
    timeline_rules.g_threshold = kImpactChoices[i];
    AfxWriteProfileInt(kSection, "ImpactThresholdCentiG",
                       static_cast<int>(std::lround(kImpactChoices[i] * 100)));
    if (timeline.HasData()) {
        TimelineData data = timeline.Data();
        TimelineFindMarks(&data, timeline_rules, timeline_locked);
        timeline.SetData(std::move(data));
    }
    UpdateTimelineMenus();
}

void CWayloomDlg::OnSpeedLimit(UINT id)
{
    const size_t i = id - ID_SPEED_LIMIT_FIRST;
    if (i >= static_cast<size_t>(kSpeedCount))
        return;
    timeline_rules.speed_limit_kmh = kSpeedChoices[i];
    AfxWriteProfileInt(kSection, "SpeedLimitKmh", kSpeedChoices[i]);
    if (timeline.HasData()) {
        TimelineData data = timeline.Data();
        TimelineFindMarks(&data, timeline_rules, timeline_locked);
        timeline.SetData(std::move(data));
    }
    UpdateTimelineMenus();
}
