/*
 * Draws wrapped text into packed RGB bytes, and looks up two of the user's folders. A single
 * layout serves both drawing passes: its wrapped height on a scratch surface fixes the strip's
 * height, then it is drawn on the real one. The folder functions take the first absolute path they
 * find and otherwise build one from the home folder.
 */
#include "platform/text_strip.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cstdlib>

TextStrip AfxRenderTextStrip(const std::string& utf8_text, int width, int font_px)
{
    TextStrip out;
    if (width <= 0)
        return out;
    const int margin = font_px / 2 + 2;
    // Measure on a scratch surface, then draw at the height the text needs.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // For width 200 and font_px 16 the margin is 10 and the room 180; at width 15 the difference
    // is -5 and the room becomes 1, since a width of -1 would turn Pango's wrapping off.
    const int room = width - 2 * margin > 1 ? width - 2 * margin : 1;
    pango_layout_set_width(layout, room * PANGO_SCALE);
    // A word longer than the line is broken between characters instead of running past the edge.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    const bool valid = g_utf8_validate(utf8_text.c_str(), -1, nullptr);
    pango_layout_set_text(layout, valid ? utf8_text.c_str() : "?", -1);
    int text_w = 0, text_h = 0;
    pango_layout_get_pixel_size(layout, &text_w, &text_h);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    out.width = width;
    out.height = text_h + 2 * margin;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, margin, margin);
    // The layout was made for the scratch context, so it is brought in line with this one before
    // drawing.
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // RGB24 pixels are native 32-bit words with red in bits 16 to 23, so the shifts work
            // in either byte order.
            const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            uint8_t* o = &out.rgb[(static_cast<size_t>(y) * out.width + x) * 3];
            o[0] = (px >> 16) & 0xFF;
            o[1] = (px >> 8) & 0xFF;
            o[2] = px & 0xFF;
        }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

std::string AfxPicturesFolder()
{
    const char* env = std::getenv("XDG_PICTURES_DIR");
    // An empty or relative value fails the test for a leading slash, and the search goes on.
    if (env && *env == '/')
        return env;
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (dir && *dir == '/')
        return dir;
    return std::string(g_get_home_dir()) + "/Pictures";
}

std::string AfxVideosFolder()
{
    const char* env = std::getenv("XDG_VIDEOS_DIR");
    if (env && *env == '/')
        return env;
    // Null when no such folder is configured; the string belongs to GLib and is not freed here.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS);
    if (dir && *dir == '/')
        return dir;
    return std::string(g_get_home_dir()) + "/Videos";
}
