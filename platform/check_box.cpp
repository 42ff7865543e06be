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
    // own change is not the user's click (the layer's handler skips it).
    g_object_set_data(G_OBJECT(w), "wayloom-setting", GINT_TO_POINTER(1));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), state == BST_CHECKED);
    g_object_set_data(G_OBJECT(w), "wayloom-setting", nullptr);
}
