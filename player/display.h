// The SDL video surface and the showing of pictures, with the GPS point that
// belongs to each shown picture. Event-loop thread unless said otherwise.
#pragma once
#include "video_state.h"

// Sets the video mode to the window's video area (or, when the window gives no
// size, the picture size). Full screen only when SDL owns its window; embedded, the
// mode stays windowed. 0 on success; on failure shows "SDL: could not set video
// mode - exiting", asks the event loop to stop the playback (stop_requested) and
// returns -1.
int open_video_surface(VideoState* vs);

// The mode-setting part of open_video_surface: 0, or -1 with nothing else done.
// Without a video area the mode takes the size of `picture` when given (a slot the
// calling thread may read), else the video stream's coded size.
int set_video_mode(VideoState* vs, const QueuedPicture* picture = nullptr);
// The failure path of open_video_surface: message box, stop_requested.
void video_mode_failed(VideoState* vs);

// The display step when no video stream is open.
void show_current_frame(VideoState* vs);

// Tells the window the time of `picture` and the GPS fix its track cursor
// matches to it (within 20 ms, the track shift applied by the cursor); after a
// seek while paused, the place the cursor gives for that picture even without a
// fix that near. show_picture does this for each picture; the refresh does it
// for pictures timed but not drawn while the waves or the spectrum are shown.
void report_picture(VideoState* vs, const QueuedPicture& picture);

// Shows picture_queue[picture_read_index]: reports the matching GPS point, blends
// the due subtitle into the overlay (when a subtitle stream is open), then draws
// the overlay letterboxed into the video area while video_area_ready is 1.
void show_picture(VideoState* vs);

// Draws the picture on screen (the slot just behind the read index) again, as it
// is, into the video area: no GPS report, no subtitle, no timing or position
// report. Nothing when that slot holds no picture (before the first one, after a
// flush) or while the waves or the spectrum are shown.
void redraw_last_picture(VideoState* vs);

// Draws one frame of the waves or spectrum picture (SHOW_MODE_WAVES or SHOW_MODE_SPECTRUM) from the
// audio output's sample ring, copied under sample_ring_mutex, onto the surface
// under the surface lock (taken first). Nothing without a surface or an audio stream. Event-loop
// thread.
void show_audio_visualisation(VideoState* vs);

// Frees the visualisation's transform and buffers, under the surface lock so that
// no drawing is using them. Any thread that closes the audio stream; idempotent.
void release_audio_visualisation(VideoState* vs);

// The largest rectangle of the picture's aspect ratio centred in the area; sizes
// even, at least 1.
void compute_display_rect(SDL_Rect* out, int left, int top, int area_width, int area_height,
                          const QueuedPicture* picture);

// Copies (0, 0, width, height) of the surface to the window again. Window thread
// (its resize handler); nothing without a surface.
void refresh_video_area(int width, int height);

// The resize event: sets the video mode to width x height (keeping the old size
// when SDL refuses the new one). 0, or -1 after video_mode_failed when no surface
// can be had at all.
int resize_video_surface(VideoState* vs, int width, int height);

// Sets the video mode to the window's video area when the window has laid it out
// at another size than the surface was last set for, and clears the new surface
// black. 1 when the surface changed, 0 when nothing was to be done (no surface, no
// laid-out area, same size), -1 after video_mode_failed (the stop is requested)
// when no surface can be had at all. Event-loop thread.
int follow_video_area(VideoState* vs);

// Fills the display area black (show-mode change). Nothing without a surface.
void clear_display_area(VideoState* vs);

// Where the last picture was drawn on the surface (0 x 0 after the surface was
// made or cleared). Any thread; takes the surface lock, under which it is written.
SDL_Rect displayed_picture_rect(const VideoState* vs);

// Whether a surface is open now. Any thread; takes the surface lock.
bool video_surface_exists();

// Drops the pointer before SDL_Quit releases the surface. The thread running
// engine_shutdown.
void forget_video_surface();
