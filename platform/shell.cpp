// Message boxes, the open-file dialog and the existence test over GTK.
#include "platform/shell.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/test_seam.h"
#include "platform/translate.h"
#include "platform/window_thread.h"

namespace
{
// The active top-level window, as the parent of a box (may be null).
GtkWindow* ActiveWindow()
{
    // The first visible window serves as a fallback, and an active one found later replaces it.
    // Once something is found, an inactive window cannot displace it. GTK owns the windows; only
    // the list itself is freed here.
    GList* tops = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* it = tops; it; it = it->next) {
        GtkWindow* w = GTK_WINDOW(it->data);
        if (gtk_widget_get_visible(GTK_WIDGET(w)) && (gtk_window_is_active(w) || !found))
            found = w;
    }
    g_list_free(tops);
    return found;
}

// Builds the box from the MB_ flags, runs it in a nested main loop and turns the GTK response into
// an ID value. Must run on the window thread, which ShowMessageBox sees to.
int RunGtkMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        kind = GTK_MESSAGE_ERROR;
        break;
    case MB_ICONQUESTION:
        kind = GTK_MESSAGE_QUESTION;
        break;
    case MB_ICONWARNING:
        kind = GTK_MESSAGE_WARNING;
        break;
    case MB_ICONINFORMATION:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    // The low four bits hold the button set as a number, not as separate flags, so they are
    // compared whole.
    const UINT buttons = type & 0xF;
    const bool ok_cancel = buttons == MB_OKCANCEL;
    const bool yes_no = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* dlg = gtk_message_dialog_new(ActiveWindow(), GTK_DIALOG_MODAL, kind,
                                            GTK_BUTTONS_NONE, "%s", text.c_str());
    if (!caption.empty())
        gtk_window_set_title(GTK_WINDOW(dlg), caption.c_str());
    // A fixed box, which the window manager is told can only be moved and
    // closed: it cannot be maximised (a window manager that still draws the
    // button, as openbox does, draws it greyed).
    gtk_window_set_resizable(GTK_WINDOW(dlg), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(dlg), GDK_WINDOW_TYPE_HINT_DIALOG);
    // The GdkWindow exists only once the widget is realized, so these hints cannot be set earlier.
    g_signal_connect(dlg, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                         GdkWindow* win = gtk_widget_get_window(w);
                         gdk_window_set_functions(
                             win, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
                         gdk_window_set_decorations(
                             win, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                               GDK_DECOR_MENU));
                     }),
                     nullptr);
    // Wide enough for its title in the frame's font (with room for the
    // frame's buttons) and never a sliver round a short text.
    int width = 320;
    if (!caption.empty()) {
        PangoLayout* layout = gtk_widget_create_pango_layout(dlg, caption.c_str());
        int title_w = 0;
        pango_layout_get_pixel_size(layout, &title_w, nullptr);
        g_object_unref(layout);
        // A title 200 pixels wide gives 360; one of 100 would give 260, so the box stays at 320.
        width = std::max(width, title_w + 160);
    }
    gtk_widget_set_size_request(dlg, width, -1);
    int default_response = GTK_RESPONSE_OK;
    if (yes_no) {
        gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("是"), GTK_RESPONSE_YES);
        gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("否"), GTK_RESPONSE_NO);
        if (buttons == MB_YESNOCANCEL)
            gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("取消"), GTK_RESPONSE_CANCEL);
        default_response = GTK_RESPONSE_YES;
    } else {
        // A button set that is none of the yes/no or OK/cancel kinds gets a lone OK.
        gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("确定"), GTK_RESPONSE_OK);
        if (ok_cancel)
            gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("取消"), GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), default_response);
    int response = gtk_dialog_run(GTK_DIALOG(dlg));
    // gtk_dialog_run returns with the dialog still in existence, so it has to be destroyed here.
    gtk_widget_destroy(dlg);
    if (yes_no) {
        if (response == GTK_RESPONSE_YES)
            return IDYES;
        if (response == GTK_RESPONSE_NO)
            return IDNO;
        // Closing the box by its frame or with Escape gives neither answer. It counts as cancel
        // where the box has that button, and as no otherwise.
        return buttons == MB_YESNOCANCEL ? IDCANCEL : IDNO;
    }
    if (response == GTK_RESPONSE_OK)
        return IDOK;
    // With OK as the sole button, closing the box also counts as OK.
    return ok_cancel ? IDCANCEL : IDOK;
}
// The lines of text, split at '\n' (a last empty line dropped).
std::vector<std::string> LinesOf(const std::string& text)
{
    // Empty lines in the middle are kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives no
    // lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

GtkWidget* HelpLabel(const std::string& text)
{
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    // A selectable label can otherwise take the keyboard focus, ahead of the OK button.
    gtk_widget_set_can_focus(label, FALSE);
    return label;
}

// Lays out each line of the text as a grid row. A line with a tab is split at its first tab into a
// key and its description, and a line without one spans both columns. Like RunGtkMessageBox it
// blocks in a nested main loop and belongs on the window thread.
void RunGtkHelpBox(const std::string& text, const std::string& caption)
{
    GtkWindow* parent = ActiveWindow();
    GtkWidget* dlg = gtk_dialog_new();
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    if (parent)
        gtk_window_set_transient_for(GTK_WINDOW(dlg), parent);
    gtk_window_set_position(GTK_WINDOW(dlg),
                            parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dlg), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(dlg), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (!caption.empty())
        gtk_window_set_title(GTK_WINDOW(dlg), caption.c_str());
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 18);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    int row = 0;
    for (const std::string& line : LinesOf(text)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            // The row counter moves on once per line: here at once, and below only with the second
            // cell, so that key and description share a row.
            gtk_grid_attach(GTK_GRID(grid), HelpLabel(line), 0, row++, 2, 1);
            continue;
        }
        GtkWidget* key = HelpLabel(line.substr(0, tab));
        gtk_widget_set_valign(key, GTK_ALIGN_START);
        gtk_widget_set_margin_start(key, 12);
        gtk_grid_attach(GTK_GRID(grid), key, 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), HelpLabel(line.substr(tab + 1)), 1, row++, 1, 1);
    }
    // At most the work area's height, less room for the button and the frame.
    GdkRectangle area = {0, 0, 1024, 768};
    GdkDisplay* display = gtk_widget_get_display(dlg);
    // The monitor is that of the parent if it has a GDK window, else the primary one. A display
    // need not have a primary monitor, hence the fallback to the first; with no monitor at all the
    // preset 1024 by 768 stands.
    GdkMonitor* monitor =
        parent && gtk_widget_get_window(GTK_WIDGET(parent))
            ? gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(parent)))
            : gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    // With no horizontal scrolling the box is as wide as its longest row; only the height can
    // scroll.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    // Without this the scrolled window would ask for little more than its minimum height, and the
    // user cannot enlarge a fixed-size dialog.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), TRUE);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroll), TRUE);
    // A work area 768 high allows 628 for the text, and a very low one still allows 200.
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll),
                                               std::max(200, area.height - 140));
    gtk_container_add(GTK_CONTAINER(scroll), grid);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dlg));
    gtk_box_pack_start(GTK_BOX(content), scroll, TRUE, TRUE, 0);
    gtk_dialog_add_button(GTK_DIALOG(dlg), AfxTranslate("确定"), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_OK);
    gtk_widget_show_all(dlg);
    gtk_dialog_run(GTK_DIALOG(dlg));
    gtk_widget_destroy(dlg);
}
} // namespace

// Can be called from any thread once a window thread exists, as the box is run there while the
// caller waits. The seam is asked first, so a test can answer without a display.
void ShowHelpBox(const std::string& text)
{
    const char* app = g_get_application_name();
    const std::string caption = app ? app : "";
    int answer = IDOK;
    if (DialogSeam::AnswerMessageBox(
            MessageBoxCall{text, caption, MB_OK | MB_ICONINFORMATION, BoxOrigin::Application},
            &answer))
        return;
    // Without a window thread the text goes to standard error, so it is not lost.
    if (!AfxHasWindowThread()) {
        fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // Capturing by reference is sound because the call returns only after the box has closed.
    AfxRunOnWindowThreadAndWait([&] { RunGtkHelpBox(text, caption); });
}

// Shows text and caption as given, without translating them; AfxMessageBox translates its text
// before coming here. The order is the seam, then standard error when there is no window thread,
// then the real box.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type, BoxOrigin origin)
{
    int answer = IDOK;
    if (DialogSeam::AnswerMessageBox(MessageBoxCall{text, caption, type, origin}, &answer))
        return answer;
    if (!AfxHasWindowThread()) {
        // No display to show it on: say it where someone may read it.
        fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
        // Callers get IDOK here whatever buttons they asked for, even for a yes/no question.
        return IDOK;
    }
    AfxRunOnWindowThreadAndWait([&] { answer = RunGtkMessageBox(text, caption, type); });
    return answer;
}

// The caption is the application name, and the last parameter is ignored. A null text shows as an
// empty box.
int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    const char* app = g_get_application_name();
    return ShowMessageBox(text ? AfxTranslate(text) : "", app ? app : "", type,
                          BoxOrigin::Application);
}

std::vector<FileFilter> ParseFileFilter(const char* filter)
{
    std::vector<FileFilter> out;
    if (!filter)
        return out;
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = filter; *p; ++p) {
        if (*p == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    // A filter without a closing bar still has its last field in cur.
    if (!cur.empty())
        parts.push_back(cur);
    // Pairs of description and pattern list; an empty field ("||") ends the list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() || parts[i + 1].empty())
            break;
        FileFilter f;
        f.description = parts[i];
        std::string pat;
        // The added semicolon flushes the last pattern through the same branch as the others.
        // Spaces are dropped wherever they stand, and empty patterns are skipped.
        for (char c : parts[i + 1] + ";") {
            if (c == ';') {
                if (!pat.empty())
                    f.patterns.push_back(pat);
                pat.clear();
            } else if (c != ' ') {
                pat += c;
            }
        }
        // A field of only spaces or semicolons yields no pattern, and its filter is left out.
        if (!f.patterns.empty())
            out.push_back(std::move(f));
    }
    return out;
}

// Null strings become empty ones, which RunChooser takes as not given. Multiple selection needs an
// open dialog: with a save dialog the flag is ignored.
CFileDialog::CFileDialog(BOOL open_dialog, LPCTSTR default_ext, LPCTSTR file_name, DWORD flags,
                         LPCTSTR filter, CWnd* parent, DWORD, BOOL)
    : open_(open_dialog != FALSE), multiple_((flags & OFN_ALLOWMULTISELECT) != 0 && open_dialog),
      default_ext_(default_ext ? default_ext : ""), file_name_(file_name ? file_name : ""),
      filter_(filter ? filter : ""), parent_(parent)
{
}

// For /home/u/a.txt this gives a.txt. With several files chosen it names the first, since path_
// holds only that one; before a choice it is empty.
CString CFileDialog::GetFileName() const
{
    const char* p = path_.GetString();
    const char* slash = strrchr(p, '/');
    return CString(slash ? slash + 1 : p);
}

INT_PTR CFileDialog::DoModal()
{
    return RunChooser(open_ ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, false);
}

// Does the work for both the file and the folder dialog. On IDOK paths_ has at least one entry and
// path_ equals the first; on IDCANCEL both are empty.
INT_PTR CFileDialog::RunChooser(int action, bool pick_folder)
{
    // Cleared first, so a dialog run again and cancelled does not keep the earlier choice.
    paths_.clear();
    path_ = "";
    std::string chosen_path;
    bool chosen = false;
    FileDialogCall call{filter_, open_, folder_, pick_folder, multiple_};
    if (DialogSeam::AnswerFileDialog(call, &chosen_path, &chosen)) {
        if (!chosen)
            return IDCANCEL;
        size_t from = 0;
        // The seam gives several paths in one string, one per line: "/a\n/b" becomes two entries.
        // The comparison allows from to equal the size, which a trailing newline causes; the piece
        // is then empty and is skipped.
        while (from <= chosen_path.size()) {
            size_t nl = chosen_path.find('\n', from);
            std::string one =
                chosen_path.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
            if (!one.empty())
                paths_.push_back(one);
            if (nl == std::string::npos)
                break;
            from = nl + 1;
        }
        // A single-choice dialog keeps just the first path, as the real chooser would return only
        // one.
        if (!multiple_ && paths_.size() > 1)
            paths_.resize(1);
        path_ = paths_.empty() ? "" : paths_[0].c_str();
        return paths_.empty() ? IDCANCEL : IDOK;
    }
    // Unlike the message boxes, the chooser is not handed over to the window thread: a call from
    // another thread is cancelled at once.
    if (!AfxIsWindowThread())
        return IDCANCEL;
    // The parent's widget may be missing or not be a top-level window; the active window then
    // takes its place.
    GtkWindow* parent = parent_ && parent_->GetWidget() && GTK_IS_WINDOW(parent_->GetWidget())
                            ? GTK_WINDOW(parent_->GetWidget())
                            : ActiveWindow();
    const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkWidget* dlg = gtk_file_chooser_dialog_new(
        AfxTranslate(save ? "另存为" : "打开"), parent, static_cast<GtkFileChooserAction>(action),
        AfxTranslate("取消"), GTK_RESPONSE_CANCEL, AfxTranslate(save ? "保存" : "打开"),
        GTK_RESPONSE_ACCEPT, nullptr);
    for (const FileFilter& f : ParseFileFilter(filter_.c_str())) {
        GtkFileFilter* ff = gtk_file_filter_new();
        gtk_file_filter_set_name(ff, AfxTranslate(f.description.c_str()));
        for (const std::string& p : f.patterns)
            gtk_file_filter_add_pattern(ff, p.c_str());
        // The chooser takes over the new filter's floating reference, so it is not released here.
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dlg), ff);
    }
    if (!folder_.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dlg), folder_.c_str());
    if (!file_name_.empty())
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dlg), file_name_.c_str());
    if (save)
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dlg), TRUE);
    if (multiple_)
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dlg), TRUE);
    INT_PTR result = IDCANCEL;
    if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
        if (multiple_) {
            GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dlg));
            for (GSList* n = names; n; n = n->next) {
                paths_.push_back(static_cast<char*>(n->data));
                // The caller owns both the list and each name in it. push_back has copied the
                // text, so the name can be freed at once.
                g_free(n->data);
            }
            g_slist_free(names);
        } else if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
            paths_.push_back(name);
            g_free(name);
        }
        // Accepting can still yield no local path, as for a remote location; that is reported as a
        // cancel.
        if (!paths_.empty()) {
            path_ = paths_[0].c_str();
            result = IDOK;
        }
    }
    gtk_widget_destroy(dlg);
    return result;
}

// The base gets no filter and no flags, so a folder picker returns one folder at most.
CFolderPickerDialog::CFolderPickerDialog(LPCTSTR folder, DWORD, CWnd* parent, DWORD)
    : CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, parent)
{
    if (folder && *folder)
        SetInitialFolder(folder);
}

INT_PTR CFolderPickerDialog::DoModal()
{
    // The flag tells the seam that a folder is wanted; the chooser itself goes by the action.
    return RunChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, true);
}

// True for directories as well as files. stat follows symbolic links, so a link whose target is
// gone counts as absent, as does a path that cannot be reached for lack of permission.
BOOL PathFileExistsA(LPCSTR path)
{
    struct stat st;
    return path && *path && stat(path, &st) == 0 ? TRUE : FALSE;
}
