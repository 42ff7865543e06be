/*
 * Renders a label in two passes. The first lays the text out on a 1 x 1 surface just to learn its
 * pixel size; the second draws it on a surface of that size plus margins and copies the pixels
 * out. Both build their layout with LabelLayout, so the measured size fits what is drawn.
 */
#include "platform/text_label.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstring>

namespace
{
// The layout of the text on `cr` in the label's font.
PangoLayout* LabelLayout(cairo_t* cr, const std::string& text, int font_px)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    pango_font_description_set_absolute_size(font, font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Pango expects valid UTF-8, so a text that fails the check is drawn as a single question
    // mark.
    const bool valid = g_utf8_validate(text.c_str(), -1, nullptr);
    pango_layout_set_text(layout, valid ? text.c_str() : "?", -1);
    return layout;
}
} // namespace

TextLabel AfxRenderTextLabel(const std::string& utf8_text, int font_px)
{
    TextLabel out;
    if (utf8_text.empty() || font_px <= 0)
        return out;
    // For font_px 24 the margin is 24 / 3 + 2 = 10, so a text of 100 x 30 pixels gives a label of
    // 120 x 50.
    const int margin = font_px / 3 + 2;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = LabelLayout(cr, utf8_text, font_px);
    int text_w = 0, text_h = 0;
    pango_layout_get_pixel_size(layout, &text_w, &text_h);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    out.width = text_w + 2 * margin;
    out.height = text_h + 2 * margin;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
    cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, margin, margin);
    layout = LabelLayout(cr, utf8_text, font_px);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    // Copied row by row because cairo sets the stride; ARGB32 already holds premultiplied native
    // words, so no conversion is needed.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.argb[static_cast<size_t>(y) * out.width], data + y * stride,
                    static_cast<size_t>(out.width) * 4);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}
