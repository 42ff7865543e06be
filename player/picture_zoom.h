// The digital zoom into the picture: which part of the source picture fills the
// place of the whole one on screen. Pure arithmetic over a plain record, any
// thread; the event loop keeps one record per playback (a new file starts at 1x).
//
// Coordinates are fractions of the source picture (0..1 across and down); the
// pointer is given as a fraction of the picture's place on screen, which the
// shown part fills.
#pragma once

constexpr double PICTURE_ZOOM_MIN = 1.0;
constexpr double PICTURE_ZOOM_MAX = 8.0;
// One wheel notch multiplies the zoom by this (four notches double it).
constexpr double PICTURE_ZOOM_NOTCH = 1.189207115002721;

struct PictureZoom {
    double scale = 1.0; // 1 .. 8; the shown part is 1/scale of the picture each way
    double left = 0.0;  // top-left corner of the shown part, fractions of the picture
    double top = 0.0;
};

// A part of the source picture in its own pixels.
struct SourceRect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool picture_zoom_active(const PictureZoom& zoom);

// Zooms by `notches` wheel notches (positive in, negative out) so that the
// point of the picture under the pointer (px, py: fractions of the shown
// part's place on screen, 0..1) stays under it. The scale is held within 1x
// to 8x and the shown part inside the picture.
void picture_zoom_about(PictureZoom* zoom, int notches, double px, double py);

// Moves the shown part with a drag of (dx, dy), fractions of its place on
// screen (a drag to the right shows more of the left), held inside the picture.
void picture_zoom_pan(PictureZoom* zoom, double dx, double dy);

// Back to the whole picture.
void picture_zoom_reset(PictureZoom* zoom);

// The shown part of a width x height picture in its pixels, on even
// coordinates and sizes (the 4:2:0 chroma planes hold one sample per two
// pixels), at least 2 x 2 and inside the picture; the whole picture at 1x.
SourceRect picture_zoom_source_rect(const PictureZoom& zoom, int width, int height);
