// Static text that shows its whole text inside its rectangle. The rectangles
// come from the dialog template in dialog units, measured for the dialog's
// font; the desktop's font may set a text wider than that (digits of a time
// such as "00:00:07/"), and a label wider than its rectangle runs into its
// neighbour. Such a text is set in the font's condensed face and, where that
// is not enough (a font without one, or glyph widths that round to the same
// whole pixels at this size), a little smaller, until it fits.
#include <gtk/gtk.h>

#include <string>

#include "platform/wnd_internal.h"

namespace
{
// Below this share of the natural size a text is left as it is: it would no
// longer be readable.
constexpr double kSmallestScale = 0.5;
constexpr double kScaleStep = 0.05;

int TextWidth(GtkWidget* label, const char* text, PangoAttrList* attrs)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text);
    pango_layout_set_attributes(layout, attrs);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
}

// The width the text may take: the label's own padding is not the text's.
int TextRoom(GtkWidget* label, int width)
{
    GtkStyleContext* sc = gtk_widget_get_style_context(label);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(sc, gtk_style_context_get_state(sc), &padding);
    gtk_style_context_get_border(sc, gtk_style_context_get_state(sc), &border);
    return width - padding.left - padding.right - border.left - border.right;
}

// The attributes that make text fit room; null when it fits as it is.
PangoAttrList* FittingAttributes(GtkWidget* label, const char* text, int room)
{
    if (room <= 0 || !*text || TextWidth(label, text, nullptr) <= room)
        return nullptr;
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_stretch_new(PANGO_STRETCH_CONDENSED));
    for (double scale = 1.0 - kScaleStep;
         TextWidth(label, text, attrs) > room && scale >= kSmallestScale - 1e-9;
         scale -= kScaleStep)
        pango_attr_list_change(attrs, pango_attr_scale_new(scale));
    return attrs;
}

constexpr const char* kFitKey = "afx-fitted"; // "width\ntext" the attributes were made for

void OnLabelStyleUpdated(GtkWidget* label, gpointer data)
{
    // The font may have changed: fit again, from the natural font.
    g_object_set_data(G_OBJECT(label), kFitKey, nullptr);
    CWnd* w = CWnd::FromHandle(static_cast<HWND>(data));
    if (!w || w->GetWidget() != label)
        return;
    CRect r;
    w->GetClientRect(&r);
    FitLabelText(label, r.Width());
}
} // namespace

void FitLabelText(GtkWidget* label, int width)
{
    if (!GTK_IS_LABEL(label))
        return;
    const char* text = gtk_label_get_text(GTK_LABEL(label));
    // The elapsed time is set many times a second: fit only what changed.
    std::string key = std::to_string(width) + "\n" + text;
    const char* done = static_cast<const char*>(g_object_get_data(G_OBJECT(label), kFitKey));
    if (done && key == done)
        return;
    g_object_set_data_full(G_OBJECT(label), kFitKey, g_strdup(key.c_str()), g_free);
    PangoAttrList* attrs = FittingAttributes(label, text, TextRoom(label, width));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    if (attrs)
        pango_attr_list_unref(attrs);
}

void ConnectLabelSignals(GtkWidget* label, HWND hwnd)
{
    g_signal_connect(label, "style-updated", G_CALLBACK(OnLabelStyleUpdated), hwnd);
}
