// Internal to the framework layer: the toolkit side of CListBox, for the
// dialog builder. Window thread.
#pragma once
#include <gtk/gtk.h>

#include "platform/win_types.h"

// A scrolled list; the list itself is its object data "afx-list".
GtkWidget* CreateListBoxWidget();
// Its row activations as LBN_DBLCLK to the parent of the window `hwnd`.
void ConnectListBoxSignals(GtkWidget* widget, HWND hwnd);
