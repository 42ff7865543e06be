// The main window's side of the drives list (drives_window.h), of the name
// of the clip that plays (at the right end of the menu bar, not only in the
// title) and of the units chosen in the menu "单位".
#include <string>
#include <vector>

#include "display_units.h"
#include "platform/translate.h"
#include "resource.h"
#include "wayloom_dlg.h"
#include "window_title.h"

namespace
{
const char kTitleSuffix[] = " \u2014 Wayloom";
} // namespace

CDrivesDialog& CWayloomDlg::Drives()
{
    if (!drives) {
        drives = std::make_unique<CDrivesDialog>();
        drives->on_choose = [this](size_t index) { PlayDrive(index); };
    }
    return *drives;
}

void CWayloomDlg::OnShowDrives()
{
    Drives().Open(this);
    UpdateDrives();
}

void CWayloomDlg::UpdateDrives()
{
    if (!drives || !drives->IsRunning())
        return;
    const UnitSystem units = DisplayUnits();
    if (!trips.Session().Active()) {
        drive_figures.Clear();
        drives->Show({{AfxTranslate("没有打开的文件夹"), true, -1}}, "");
        return;
    }
    const std::vector<TripFigures>& figures = drive_figures.For(trips.Session().Clips());
    const bool playing = play_state.load() != PLAY_STATE_STOPPED;
    const int current = playing ? static_cast<int>(trips.Session().TripIndex()) : -1;
    std::string text;
    if (playing) {
        const ::Trip& t = trips.Session().Trips()[trips.Session().TripIndex()];
        const size_t clip = t.clips[trips.Session().ClipIndex()].clip;
        if (clip < figures.size()) {
            std::string f = FiguresText(figures[clip], units);
            std::string line = AfxTranslate("本段 %s");
            line.replace(line.find("%s"), 2, f);
            text = line;
        }
        std::string line = AfxTranslate("本行程 %s");
        line.replace(line.find("%s"), 2, FiguresText(TripFiguresOf(t, figures), units));
        text += (text.empty() ? "" : "\n") + line;
    }
    drives->Show(
        DriveRows(trips.Session().Clips(), trips.Session().Trips(), figures, current, units), text);
}

void CWayloomDlg::PlayDrive(size_t index)
{
    if (!trips.Session().Active() || !trips.Session().SelectTrip(index))
        return;
    trips.PlayClip();
    UpdateDrives();
}

void CWayloomDlg::ShowPlayingClip()
{
    // The file's name and its place in the trips.Session().
    std::string text;
    if (play_state.load() != PLAY_STATE_STOPPED && play_path[0] != '\0') {
        std::string name = WindowTitleFor(play_path);
        const size_t suffix = name.rfind(kTitleSuffix);
        if (suffix != std::string::npos && suffix + sizeof kTitleSuffix - 1 == name.size())
            name.erase(suffix);
        text = name;
        if (trips.Session().Active() && trips.Session().CurrentPath() == play_path)
            text += " \u00b7 " + std::to_string(trips.Session().ClipIndex() + 1) + "/" +
                    std::to_string(trips.Session().ClipCount());
    }
    // A note standing there keeps its few seconds.
    SetMenuBarText(NoteShown() ? note_text : text);
    UpdateClipMenu();
    UpdateDrives();
}

void CWayloomDlg::UpdateClipMenu()
{
    // Only where there is another clip (or channel) to go to.
    const TripSession& trip = trips.Session();
    const bool trip_plays = trip.Active();
    EnableMenuItem(ID_PREV_CLIP, trip_plays && trip.ClipIndex() > 0);
    EnableMenuItem(ID_NEXT_CLIP, trip_plays && trip.ClipIndex() + 1 < trip.ClipCount());
    EnableMenuItem(ID_SWITCH_CHANNEL, trip_plays && trip.HasOtherChannel());
}

void CWayloomDlg::UpdateUnitsMenu()
{
    const bool imperial = DisplayUnits() == UnitSystem::kImperial;
    SetMenuItems(ID_UNITS_MENU, {{ID_UNITS_METRIC, std::string(imperial ? "    " : "✓ ") +
                                                       AfxTranslate("公制 (km/h, m)")},
                                 {ID_UNITS_IMPERIAL, std::string(imperial ? "✓ " : "    ") +
                                                         AfxTranslate("英制 (mph, ft)")}});
}

void CWayloomDlg::OnUnits(UINT id)
{
    SaveDisplayUnits(id == ID_UNITS_IMPERIAL ? UnitSystem::kImperial : UnitSystem::kMetric);
    UpdateUnitsMenu();
    // The line shows the new units at once, also while paused.
    telemetry_panel.ForgetShown();
    const int64_t picture = picture_time_us.load();
    if (picture != INT64_MIN && play_state.load() != PLAY_STATE_STOPPED)
        UpdateTelemetryLine(picture);
    UpdateDrives();
    FocusVideoArea();
}
