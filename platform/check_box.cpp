// CButton's check box state: the GtkCheckButton behind ControlKind::CheckBox.
#include <gtk/gtk.h>

#include "platform/wnd.h"

int CButton::GetCheck() const
{
    GtkWidget* w = GetWidget();
    return w && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w))
               ? BST_CHECKED
               : BST_UNCHECKED;
}

void CButton::SetCheck(int state)
{
    GtkWidget* w = GetWidget();
    if (!w || !GTK_IS_TOGGLE_BUTTON(w))
        return;
    // The toolkit raises "clicked" for a change made here too; the program's
    // own change is not the user's click.
    const guint clicked = g_signal_lookup("clicked", GTK_TYPE_BUTTON);
    g_signal_handlers_block_matched(w, G_SIGNAL_MATCH_ID, clicked, 0, nullptr, nullptr, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), state == BST_CHECKED);
    g_signal_handlers_unblock_matched(w, G_SIGNAL_MATCH_ID, clicked, 0, nullptr, nullptr, nullptr);
}
