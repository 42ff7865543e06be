// The trip the window plays: the clips read from a folder or a set of files,
// grouped into trips (trip/), and which clip of which trip is on screen.
// The window asks it what to play next, what the title says and which points
// make up the trip's whole track. Plain class; window thread.
#pragma once
#include <string>
#include <vector>

#include "trip/clip_info.h"
#include "trip/trip_group.h"

class TripSession
{
  public:
    // Takes the clips read so far and groups them; the place stays on the
    // clip that was current (by path), else goes to the first clip.
    void SetClips(std::vector<ClipInfo> clips);
    void Clear();

    bool Active() const { return !trips_.empty(); }
    const std::vector<ClipInfo>& Clips() const { return clips_; }
    const std::vector<Trip>& Trips() const { return trips_; }
    size_t TripIndex() const { return trip_; }
    size_t ClipIndex() const { return clip_; }
    size_t ClipCount() const { return Active() ? trips_[trip_].clips.size() : 0; }

    // The file to play now ("" none): the current clip's channel chosen last.
    std::string CurrentPath() const;
    const ClipInfo* CurrentClip() const;
    // Moves to the clip `delta` places on within the trip; false (and no
    // move) past either end.
    bool Step(int delta);
    // Goes to the first clip of trip `index`; false when there is none.
    bool SelectTrip(size_t index);
    // Makes the path the current clip when it is one of the trip's
    // (either channel); false otherwise.
    bool SelectPath(const std::string& path);
    // Makes the clip's next channel (front, rear, cabin, then front again)
    // the one played; false when it has only one. The choice holds for the
    // next clips of the trip.
    bool ToggleChannel();
    bool HasOtherChannel() const;
    bool OnOtherChannel() const { return channel_ != 0; }
    // The current clip's channels (indices into Clips()), the one played
    // first, then the others in the order ToggleChannel goes round them.
    std::vector<size_t> CurrentChannels() const;
    // The current clip's channels that cannot be played (indices into Clips()).
    std::vector<size_t> CurrentUnplayable() const;

    // "NAME 3/27 · 2024-05-01 08:12:33": the clip's file name, its place in
    // the trip and the trip's start (local time when it comes from GPS, the
    // camera's own clock otherwise).
    std::string TitleText() const;
    // The current trip's fixes, clip after clip (front channels), in time order.
    std::vector<GpsFix> TripFixes() const;
    // The moment of the current trip's fix nearest to a place (a click on its
    // line): the clip's place in the trip and the picture time in it, with
    // the clip's track shift. False when no clip has a fix.
    bool NearestMoment(double longitude, double latitude, size_t* clip_in_trip,
                       int64_t* picture_us) const;

  private:
    std::vector<ClipInfo> clips_;
    std::vector<Trip> trips_;
    size_t trip_ = 0, clip_ = 0;
    size_t channel_ = 0; // of the clip's channels, the one played
};

// "2024-05-01 08:12:33" of a start: `us` microseconds since 1970, shown in
// the system's local time when `utc` (a GPS time), as written otherwise.
std::string TripTimeText(int64_t us, bool utc);
