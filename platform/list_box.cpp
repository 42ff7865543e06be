/*
 * Puts a GTK list inside a scrolled window and keeps all list state in the widgets themselves, so
 * CListBox adds no fields of its own. The scrolled window carries a pointer to the inner list,
 * which the methods look up first; each row carries its text, heading flag and caller's value as
 * object data. CreateListBoxWidget has to run before ConnectListBoxSignals, which finds the list
 * through that pointer. A chosen row travels from the GTK signal through the window handle to the
 * parent's WM_COMMAND.
 */
#include "platform/list_box.h"

#include <gtk/gtk.h>

#include "platform/list_box_widget.h"
#include "platform/wnd_internal.h"

namespace
{
GtkListBox* ListOf(const CWnd* w)
{
    GtkWidget* scrolled = w->GetWidget();
    if (!scrolled)
        return nullptr;
    return GTK_LIST_BOX(g_object_get_data(G_OBJECT(scrolled), "afx-list"));
}

// Null for a negative index (LB_ERR included), an index past the end or a missing list; callers
// treat null as "no such row".
GtkListBoxRow* RowOf(const CWnd* w, int index)
{
    GtkListBox* list = ListOf(w);
    return list && index >= 0 ? gtk_list_box_get_row_at_index(list, index) : nullptr;
}

void OnRowActivated(GtkListBox* list, GtkListBoxRow* row, gpointer data)
{
    // The row chosen is the selected one when the parent asks.
    gtk_list_box_select_row(list, row);
    // The signal carries the handle, not the object, so a handle with no window behind it ends
    // here.
    CWnd* w = CWnd::FromHandle(static_cast<HWND>(data));
    if (!w || !w->GetParent())
        return;
    // A direct call: the parent's handler has run when this returns. For control id 5 the WPARAM
    // is 0x00020005, the code in the high word and the id in the low word.
    w->GetParent()->WindowProc(WM_COMMAND,
                               MAKEWPARAM(static_cast<WORD>(w->GetDlgCtrlID()), LBN_DBLCLK),
                               reinterpret_cast<LPARAM>(w->GetSafeHwnd()));
}

void ShowRowText(GtkWidget* label, const std::string& text, bool heading)
{
    if (heading) {
        // Escaping keeps characters such as & and < in the text from being parsed as markup.
        char* markup = g_markup_printf_escaped("<b>%s</b>", text.c_str());
        gtk_label_set_markup(GTK_LABEL(label), markup);
        g_free(markup);
    } else {
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
    }
}
} // namespace

GtkWidget* CreateListBoxWidget()
{
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
    // One click is enough to emit row-activated, although the parent receives it as LBN_DBLCLK.
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    gtk_widget_show(list);
    // A borrowed pointer with no free function: the container owns the list. It is stored because
    // GTK puts a viewport between the two, so the list is not the scrolled window's direct child.
    g_object_set_data(G_OBJECT(scrolled), "afx-list", list);
    return scrolled;
}

void ConnectListBoxSignals(GtkWidget* widget, HWND hwnd)
{
    GtkWidget* list = GTK_WIDGET(g_object_get_data(G_OBJECT(widget), "afx-list"));
    if (list)
        g_signal_connect(list, "row-activated", G_CALLBACK(OnRowActivated), hwnd);
}

int CListBox::AddString(const std::string& text, bool heading)
{
    GtkListBox* list = ListOf(this);
    if (!list)
        return LB_ERR;
    GtkWidget* label = gtk_label_new(nullptr);
    ShowRowText(label, text, heading);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_margin_start(label, heading ? 4 : 12);
    gtk_widget_set_margin_end(label, 4);
    gtk_widget_set_margin_top(label, heading ? 6 : 1);
    gtk_widget_set_margin_bottom(label, 1);
    GtkWidget* row = gtk_list_box_row_new();
    gtk_container_add(GTK_CONTAINER(row), label);
    // Both flags are needed: the first stops a heading from being activated, the second from being
    // selected.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), heading ? FALSE : TRUE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), heading ? FALSE : TRUE);
    // The row owns this copy; g_free runs when the row is destroyed or the text replaced.
    g_object_set_data_full(G_OBJECT(row), "afx-text", g_strdup(text.c_str()), g_free);
    g_object_set_data(G_OBJECT(row), "afx-heading", GINT_TO_POINTER(heading ? 1 : 0));
    gtk_list_box_insert(list, row, -1);
    gtk_widget_show_all(row);
    return gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(row));
}

// Updates both the label and the stored copy, since GetText reads only the copy. A missing row is
// ignored.
void CListBox::SetText(int index, const std::string& text)
{
    GtkListBoxRow* row = RowOf(this, index);
    GtkWidget* label = row ? gtk_bin_get_child(GTK_BIN(row)) : nullptr;
    if (!label || !GTK_IS_LABEL(label))
        return;
    ShowRowText(label, text, IsHeading(index));
    g_object_set_data_full(G_OBJECT(row), "afx-text", g_strdup(text.c_str()), g_free);
}

void CListBox::ResetContent()
{
    GtkListBox* list = ListOf(this);
    if (!list)
        return;
    // This list is a separate copy, so destroying rows does not disturb the loop.
    GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
    for (GList* r = rows; r; r = r->next)
        gtk_widget_destroy(GTK_WIDGET(r->data));
    g_list_free(rows);
}

int CListBox::GetCount() const
{
    GtkListBox* list = ListOf(this);
    if (!list)
        return 0;
    GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
    int n = static_cast<int>(g_list_length(rows));
    g_list_free(rows);
    return n;
}

std::string CListBox::GetText(int index) const
{
    GtkListBoxRow* row = RowOf(this, index);
    const char* text =
        row ? static_cast<const char*>(g_object_get_data(G_OBJECT(row), "afx-text")) : nullptr;
    return text ? text : "";
}

bool CListBox::IsHeading(int index) const
{
    GtkListBoxRow* row = RowOf(this, index);
    return row && GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "afx-heading")) != 0;
}

// No free function is attached, so whatever the value points to stays the caller's to release.
void CListBox::SetItemData(int index, intptr_t data)
{
    if (GtkListBoxRow* row = RowOf(this, index))
        g_object_set_data(G_OBJECT(row), "afx-item-data", reinterpret_cast<gpointer>(data));
}

intptr_t CListBox::GetItemData(int index) const
{
    GtkListBoxRow* row = RowOf(this, index);
    // 0 also means a missing row, so it cannot be told from a stored 0.
    return row ? reinterpret_cast<intptr_t>(g_object_get_data(G_OBJECT(row), "afx-item-data")) : 0;
}

void CListBox::SetCurSel(int index)
{
    GtkListBox* list = ListOf(this);
    if (!list)
        return;
    GtkListBoxRow* row = RowOf(this, index);
    if (!row) {
        gtk_list_box_unselect_all(list);
        return;
    }
    gtk_list_box_select_row(list, row);
    // Into view: the scrolled window's adjustment to the row's place.
    GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(GetWidget()));
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(row), &a);
    // A row not yet laid out has a height of 1 and no useful position, so scrolling is skipped.
    if (adj && a.height > 1) {
        const double top = gtk_adjustment_get_value(adj);
        const double page = gtk_adjustment_get_page_size(adj);
        // Scrolls only as far as needed. With top 50 and page 100, a row at y 140 of height 20
        // ends at 160, past 150, so the value becomes 60; a row at y 30 sets it to 30.
        if (a.y < top)
            gtk_adjustment_set_value(adj, a.y);
        else if (a.y + a.height > top + page)
            gtk_adjustment_set_value(adj, a.y + a.height - page);
    }
}

int CListBox::GetCurSel() const
{
    GtkListBox* list = ListOf(this);
    GtkListBoxRow* row = list ? gtk_list_box_get_selected_row(list) : nullptr;
    return row ? gtk_list_box_row_get_index(row) : LB_ERR;
}

CRect CListBox::GetItemScreenRect(int index) const
{
    GtkListBoxRow* row = RowOf(this, index);
    GtkWidget* w = row ? GTK_WIDGET(row) : nullptr;
    // A row scrolled out of view is still mapped and gets a rectangle outside the visible page.
    if (!w || !gtk_widget_get_mapped(w))
        return CRect();
    GdkWindow* win = gtk_widget_get_window(w);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    int ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    // The allocation is relative to the row's GdkWindow (the list's bin
    // window inside the viewport).
    return CRect(ox + a.x, oy + a.y, ox + a.x + a.width, oy + a.y + a.height);
}
