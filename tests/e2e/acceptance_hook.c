/* A test-control hook preloaded (LD_PRELOAD) into the installed wayloom
 * program by the acceptance run, so that the run drives the unchanged program
 * from outside. It is inert unless WAYLOOM_ACCEPT_DIR names a folder.
 *
 * What it does, through the toolkit calls the program makes anyway:
 *  - gtk_dialog_run: message boxes and page alerts are not shown; each is
 *    logged to <dir>/events.log ("BOX\t<title>\t<text>") and answered OK.
 *    Open-file dialogs are answered with the first line of <dir>/file_answer
 *    (the file is consumed; no file answers Cancel; gtk_file_chooser_get_filename
 *    and _get_filenames both give it) and logged as
 *    "FILE\t<answer>\t<filter names>".
 *  - getifaddrs: while <dir>/network holds "down" the system lists only the
 *    loopback; otherwise loopback and one Ethernet address (192.0.2.10), so
 *    the network watch sees the network come and go.
 *  - webkit_web_view_new: keeps the first view, and starts a control thread
 *    that takes commands from <dir>/cmd ("<id>\n<verb>\n<argument>") and
 *    answers in <dir>/reply.<id>. Verbs: "eval" (a script expression in the
 *    page; "OK <text>" or "ERR <message>"), "uri" (the page's address),
 *    "widgets" (one line per widget of the visible top-level windows:
 *    title, type, visible, x, y, width, height, text; root coordinates).
 *
 * Threads: the interposed calls run on the caller's thread; the control
 * thread only reads the command file and hands each command to the window
 * thread (the default main context), which does all toolkit work.
 * Built without sanitizers: it is loaded before the program's own runtime. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static const char* control_dir(void)
{
    const char* d = getenv("WAYLOOM_ACCEPT_DIR");
    return d && *d ? d : NULL;
}

static char* dir_file(const char* name)
{
    return g_strdup_printf("%s/%s", control_dir(), name);
}

/* Appends one line to events.log; any thread. */
static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static void log_event(const char* kind, const char* a, const char* b)
{
    char* path = dir_file("events.log");
    pthread_mutex_lock(&log_lock);
    FILE* f = fopen(path, "a");
    if (f) {
        fprintf(f, "%s\t%s\t%s\n", kind, a ? a : "", b ? b : "");
        fclose(f);
    }
    pthread_mutex_unlock(&log_lock);
    g_free(path);
}

/* Writes a file whole, so a reader never sees half of it. */
static void write_atomically(const char* name, const char* text)
{
    char* path = dir_file(name);
    char* tmp = g_strdup_printf("%s.tmp", path);
    FILE* f = fopen(tmp, "w");
    if (f) {
        fputs(text, f);
        fclose(f);
        rename(tmp, path);
    }
    g_free(tmp);
    g_free(path);
}

/* ---- dialogs ------------------------------------------------------------ */

/* Window thread only: the file dialog answered last and its answer. */
static GtkFileChooser* answered_chooser;
static char* answered_path;

gint gtk_dialog_run(GtkDialog* dialog)
{
    static gint (*real)(GtkDialog*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "gtk_dialog_run");
    if (!control_dir())
        return real(dialog);

    if (GTK_IS_FILE_CHOOSER(dialog)) {
        GString* filters = g_string_new("");
        GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
        for (GSList* l = list; l; l = l->next) {
            const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(l->data));
            if (filters->len)
                g_string_append(filters, "|");
            g_string_append(filters, name ? name : "");
        }
        g_slist_free(list);
        char* path = dir_file("file_answer");
        char* answer = NULL;
        if (g_file_get_contents(path, &answer, NULL, NULL)) {
            unlink(path);
            answer[strcspn(answer, "\n")] = '\0';
        }
        g_free(path);
        log_event("FILE", answer ? answer : "", filters->str);
        g_string_free(filters, TRUE);
        g_free(answered_path);
        answered_path = NULL;
        answered_chooser = NULL;
        if (!answer || !*answer) {
            g_free(answer);
            return GTK_RESPONSE_CANCEL;
        }
        answered_chooser = GTK_FILE_CHOOSER(dialog);
        answered_path = answer;
        return GTK_RESPONSE_ACCEPT;
    }

    char* text = NULL;
    if (GTK_IS_MESSAGE_DIALOG(dialog))
        g_object_get(dialog, "text", &text, NULL);
    const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
    log_event("BOX", title, text);
    g_free(text);
    return GTK_RESPONSE_OK;
}

gchar* gtk_file_chooser_get_filename(GtkFileChooser* chooser)
{
    static gchar* (*real)(GtkFileChooser*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "gtk_file_chooser_get_filename");
    if (control_dir() && chooser == answered_chooser && answered_path)
        return g_strdup(answered_path);
    return real(chooser);
}

/* The same answer for a chooser that may return several files. */
GSList* gtk_file_chooser_get_filenames(GtkFileChooser* chooser)
{
    static GSList* (*real)(GtkFileChooser*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "gtk_file_chooser_get_filenames");
    if (control_dir() && chooser == answered_chooser && answered_path)
        return g_slist_append(NULL, g_strdup(answered_path));
    return real(chooser);
}

/* ---- network ------------------------------------------------------------ */

/* The list handed out, in one block: freeifaddrs knows it by its address. */
struct fake_list {
    struct ifaddrs entries[2];
    struct sockaddr_in addresses[2];
    struct sockaddr_in masks[2];
    char names[2][8];
};
static pthread_mutex_t fake_lock = PTHREAD_MUTEX_INITIALIZER;
#define MAX_FAKE 64
static struct fake_list* fakes[MAX_FAKE]; /* guarded by fake_lock */

static int network_down(void)
{
    char* path = dir_file("network");
    char* text = NULL;
    int down = g_file_get_contents(path, &text, NULL, NULL) && strncmp(text, "down", 4) == 0;
    g_free(text);
    g_free(path);
    return down;
}

static void fill(struct fake_list* l, int i, const char* name, const char* address, unsigned flags)
{
    strcpy(l->names[i], name);
    l->addresses[i].sin_family = AF_INET;
    inet_pton(AF_INET, address, &l->addresses[i].sin_addr);
    l->masks[i].sin_family = AF_INET;
    l->masks[i].sin_addr.s_addr = htonl(0xffffff00u);
    l->entries[i].ifa_name = l->names[i];
    l->entries[i].ifa_flags = flags;
    l->entries[i].ifa_addr = (struct sockaddr*)&l->addresses[i];
    l->entries[i].ifa_netmask = (struct sockaddr*)&l->masks[i];
}

int getifaddrs(struct ifaddrs** out)
{
    static int (*real)(struct ifaddrs**);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "getifaddrs");
    if (!control_dir())
        return real(out);
    struct fake_list* l = calloc(1, sizeof *l);
    if (!l)
        return -1;
    fill(l, 0, "lo", "127.0.0.1", IFF_UP | IFF_LOOPBACK | IFF_RUNNING);
    if (!network_down()) {
        fill(l, 1, "eth0", "192.0.2.10", IFF_UP | IFF_RUNNING | IFF_BROADCAST);
        l->entries[0].ifa_next = &l->entries[1];
    }
    pthread_mutex_lock(&fake_lock);
    int slot = -1;
    for (int i = 0; i < MAX_FAKE && slot < 0; ++i)
        if (!fakes[i])
            slot = i;
    if (slot >= 0)
        fakes[slot] = l;
    pthread_mutex_unlock(&fake_lock);
    if (slot < 0) {
        free(l);
        return -1;
    }
    *out = &l->entries[0];
    return 0;
}

void freeifaddrs(struct ifaddrs* list)
{
    static void (*real)(struct ifaddrs*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "freeifaddrs");
    pthread_mutex_lock(&fake_lock);
    for (int i = 0; i < MAX_FAKE; ++i)
        if (fakes[i] && &fakes[i]->entries[0] == list) {
            free(fakes[i]);
            fakes[i] = NULL;
            pthread_mutex_unlock(&fake_lock);
            return;
        }
    pthread_mutex_unlock(&fake_lock);
    real(list);
}

/* ---- page and widgets --------------------------------------------------- */

static WebKitWebView* view; /* window thread: the program's browser view */

struct command {
    char* id;
    char* verb;
    char* argument;
};

static void reply(const char* id, const char* text)
{
    char* name = g_strdup_printf("reply.%s", id);
    write_atomically(name, text);
    g_free(name);
}

static void free_command(struct command* c)
{
    g_free(c->id);
    g_free(c->verb);
    g_free(c->argument);
    g_free(c);
}

static void evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    struct command* c = data;
    GError* error = NULL;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    char* text;
    if (!value) {
        text = g_strdup_printf("ERR %s", error ? error->message : "?");
    } else {
        char* s = jsc_value_to_string(value);
        text = g_strdup_printf("OK %s", s ? s : "");
        g_free(s);
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
    reply(c->id, text);
    g_free(text);
    free_command(c);
}

static void list_widget(GtkWidget* w, gpointer data);

struct listing {
    GString* out;
    GtkWidget* top;
    const char* title;
};

static void list_widget(GtkWidget* w, gpointer data)
{
    struct listing* l = data;
    int x = 0, y = 0, ox = 0, oy = 0;
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    gtk_widget_translate_coordinates(w, l->top, 0, 0, &x, &y);
    GdkWindow* gw = gtk_widget_get_window(l->top);
    if (gw)
        gdk_window_get_origin(gw, &ox, &oy);
    const char* text = "";
    if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)))
        text = gtk_button_get_label(GTK_BUTTON(w));
    if (GTK_IS_LABEL(w))
        text = gtk_label_get_text(GTK_LABEL(w));
    g_string_append_printf(l->out, "%s\t%s\t%d\t%d\t%d\t%d\t%d\t%s\n", l->title,
                           G_OBJECT_TYPE_NAME(w), gtk_widget_is_visible(w) ? 1 : 0, ox + x, oy + y,
                           a.width, a.height, text);
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), list_widget, l);
}

static gboolean run_command(gpointer data)
{
    struct command* c = data;
    if (!strcmp(c->verb, "eval")) {
        if (!view) {
            reply(c->id, "ERR no view");
        } else {
            webkit_web_view_evaluate_javascript(view, c->argument, -1, NULL, NULL, NULL, evaluated,
                                                c);
            return G_SOURCE_REMOVE; /* evaluated() answers and frees */
        }
    } else if (!strcmp(c->verb, "uri")) {
        const char* uri = view ? webkit_web_view_get_uri(view) : NULL;
        char* text = g_strdup_printf("OK %s", uri ? uri : "");
        reply(c->id, text);
        g_free(text);
    } else if (!strcmp(c->verb, "widgets")) {
        GString* out = g_string_new("OK\n");
        GList* tops = gtk_window_list_toplevels();
        for (GList* t = tops; t; t = t->next) {
            GtkWidget* top = GTK_WIDGET(t->data);
            if (!gtk_widget_get_visible(top))
                continue;
            const char* title = gtk_window_get_title(GTK_WINDOW(top));
            struct listing l = {out, top, title ? title : ""};
            list_widget(top, &l);
        }
        g_list_free(tops);
        reply(c->id, out->str);
        g_string_free(out, TRUE);
    } else {
        reply(c->id, "ERR unknown verb");
    }
    free_command(c);
    return G_SOURCE_REMOVE;
}

static void* control_thread(void* unused)
{
    (void)unused;
    char* path = dir_file("cmd");
    for (;;) {
        char* text = NULL;
        if (g_file_get_contents(path, &text, NULL, NULL)) {
            unlink(path);
            char** parts = g_strsplit(text, "\n", 3);
            if (parts[0] && parts[1]) {
                struct command* c = g_new0(struct command, 1);
                c->id = g_strdup(parts[0]);
                c->verb = g_strdup(parts[1]);
                c->argument = g_strdup(parts[2] ? parts[2] : "");
                g_main_context_invoke(NULL, run_command, c);
            }
            g_strfreev(parts);
            g_free(text);
        }
        g_usleep(10000);
    }
    return NULL;
}

GtkWidget* webkit_web_view_new(void)
{
    static GtkWidget* (*real)(void);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "webkit_web_view_new");
    GtkWidget* w = real();
    if (control_dir() && !view) {
        view = WEBKIT_WEB_VIEW(w);
        g_object_add_weak_pointer(G_OBJECT(w), (gpointer*)&view);
        pthread_t thread;
        if (pthread_create(&thread, NULL, control_thread, NULL) == 0)
            pthread_detach(thread);
    }
    return w;
}
