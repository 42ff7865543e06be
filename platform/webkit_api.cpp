// Loads the browser library on a worker thread and fills the
// table of its calls. The worker is joined when the program ends, so it never
// outlives the static objects it uses.
#include "platform/webkit_api.h"

#include <gmodule.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/program_files.h"
#include "platform/window_thread.h"

namespace
{
// Opens the browser library once on a worker thread, looks up its functions by name and publishes
// them as a table that other threads read without locking. StartLoadingWebKit launches the worker,
// Load fills and publishes the table, and WebKitIfLoaded hands it out. Callbacks given to
// WhenWebKitLoaded are parked until loading has ended, then queued for the window thread with the
// table or null. The shared state sits in one Loader, whose lock orders parking a callback against
// the end of loading.
const char* const kLibrary = "libwebkit2gtk-4.1.so.0";

// The lock guards the flags, the parked callbacks and the writing of api.
struct Loader {
    std::mutex lock;
    bool started = false;
    bool deferred = false; // only StartLoadingWebKit starts it
    // Set after success and failure alike. A null loaded pointer cannot tell "still loading" from
    // "failed"; this flag does.
    bool ended = false;
    WebKitApi api{};
    // &api once it is filled and the library loaded, for good; every page
    // call reads it, so it is read without the lock.
    std::atomic<const WebKitApi*> loaded{nullptr};
    std::vector<std::function<void(const WebKitApi*)>> waiting;
    std::thread worker;

    ~Loader()
    {
        // Not joinable when loading was never started or the thread could not be created.
        // Destroying a joinable std::thread would terminate the program, so exit waits here for a
        // load still in progress.
        if (worker.joinable())
            worker.join();
    }
};

Loader& State()
{
    // Built on first use, which C++ makes thread-safe, so it is ready for callers that run during
    // static initialisation too.
    static Loader loader;
    return loader;
}

// A definition already in the program's global scope (one preloaded before
// the program, say) wins over the library's, as it would had the program been
// linked with the library.
template <typename F> bool Find(GModule* lib, const char* name, F* out)
{
    // A null file name makes GModule open the program itself, whose lookup covers the global
    // scope. It is opened once and kept.
    static GModule* program = g_module_open(nullptr, static_cast<GModuleFlags>(0));
    gpointer p = nullptr;
    if (!(program && g_module_symbol(program, name, &p)))
        g_module_symbol(lib, name, &p);
    *out = reinterpret_cast<F>(p);
    // A missing function is reported here and leaves a null entry, which makes Fill return false,
    // so the table is never published.
    if (!*out)
        std::fprintf(stderr, "%s: %s has no %s; the map cannot be shown\n",
                     AfxProgramName().c_str(), kLibrary, name);
    return *out != nullptr;
}

bool Fill(GModule* lib, WebKitApi* a)
{
    // The results are combined with &= rather than &&, so lookups continue after a failure: with
    // two names missing, both are printed in one run.
    bool ok = true;
    ok &= Find(lib, "webkit_web_view_new", &a->web_view_new);
    ok &= Find(lib, "webkit_web_view_get_settings", &a->web_view_get_settings);
    ok &= Find(lib, "webkit_web_view_load_uri", &a->web_view_load_uri);
    ok &= Find(lib, "webkit_web_view_get_uri", &a->web_view_get_uri);
    ok &= Find(lib, "webkit_web_view_get_title", &a->web_view_get_title);
    ok &= Find(lib, "webkit_web_view_is_loading", &a->web_view_is_loading);
    ok &= Find(lib, "webkit_web_view_evaluate_javascript", &a->web_view_evaluate_javascript);
    ok &= Find(lib, "webkit_web_view_evaluate_javascript_finish",
               &a->web_view_evaluate_javascript_finish);
    ok &= Find(lib, "webkit_web_view_get_snapshot", &a->web_view_get_snapshot);
    ok &= Find(lib, "webkit_web_view_get_snapshot_finish", &a->web_view_get_snapshot_finish);
    ok &= Find(lib, "webkit_settings_set_allow_file_access_from_file_urls",
               &a->settings_set_allow_file_access_from_file_urls);
    ok &= Find(lib, "webkit_settings_set_allow_universal_access_from_file_urls",
               &a->settings_set_allow_universal_access_from_file_urls);
    ok &= Find(lib, "webkit_settings_set_hardware_acceleration_policy",
               &a->settings_set_hardware_acceleration_policy);
    ok &= Find(lib, "webkit_script_dialog_get_dialog_type", &a->script_dialog_get_dialog_type);
    ok &= Find(lib, "webkit_script_dialog_get_message", &a->script_dialog_get_message);
    ok &= Find(lib, "webkit_script_dialog_confirm_set_confirmed",
               &a->script_dialog_confirm_set_confirmed);
    ok &= Find(lib, "webkit_script_dialog_prompt_get_default_text",
               &a->script_dialog_prompt_get_default_text);
    ok &= Find(lib, "webkit_script_dialog_prompt_set_text", &a->script_dialog_prompt_set_text);
    ok &= Find(lib, "webkit_navigation_policy_decision_get_navigation_action",
               &a->navigation_policy_decision_get_navigation_action);
    ok &= Find(lib, "webkit_navigation_action_get_request", &a->navigation_action_get_request);
    ok &= Find(lib, "webkit_navigation_action_get_navigation_type",
               &a->navigation_action_get_navigation_type);
    ok &= Find(lib, "webkit_uri_request_get_uri", &a->uri_request_get_uri);
    ok &= Find(lib, "webkit_policy_decision_ignore", &a->policy_decision_ignore);
    ok &= Find(lib, "webkit_web_context_get_default", &a->web_context_get_default);
    ok &= Find(lib, "webkit_web_context_register_uri_scheme", &a->web_context_register_uri_scheme);
    ok &=
        Find(lib, "webkit_web_context_get_security_manager", &a->web_context_get_security_manager);
    ok &= Find(lib, "webkit_web_context_clear_cache", &a->web_context_clear_cache);
    ok &= Find(lib, "webkit_security_manager_register_uri_scheme_as_local",
               &a->security_manager_register_uri_scheme_as_local);
    ok &= Find(lib, "webkit_uri_scheme_request_get_uri", &a->uri_scheme_request_get_uri);
    ok &= Find(lib, "webkit_uri_scheme_request_finish", &a->uri_scheme_request_finish);
    ok &= Find(lib, "webkit_uri_scheme_request_finish_error", &a->uri_scheme_request_finish_error);
    // The script engine's values come from the library's own dependency.
    ok &= Find(lib, "jsc_value_is_undefined", &a->value_is_undefined);
    ok &= Find(lib, "jsc_value_is_null", &a->value_is_null);
    ok &= Find(lib, "jsc_value_is_boolean", &a->value_is_boolean);
    ok &= Find(lib, "jsc_value_is_number", &a->value_is_number);
    ok &= Find(lib, "jsc_value_is_string", &a->value_is_string);
    ok &= Find(lib, "jsc_value_to_boolean", &a->value_to_boolean);
    ok &= Find(lib, "jsc_value_to_double", &a->value_to_double);
    ok &= Find(lib, "jsc_value_to_string", &a->value_to_string);
    ok &= Find(lib, "jsc_value_to_json", &a->value_to_json);
    ok &= Find(lib, "webkit_web_view_get_user_content_manager",
               &a->web_view_get_user_content_manager);
    ok &= Find(lib, "webkit_user_content_manager_register_script_message_handler",
               &a->user_content_manager_register_script_message_handler);
    ok &= Find(lib, "webkit_javascript_result_get_js_value", &a->javascript_result_get_js_value);
    return ok;
}

void Load()
{
    Loader& s = State();
    // Filled locally without the lock, so slow loading does not hold up threads that need the
    // lock.
    WebKitApi api{};
    // Through GModule, not dlopen: the library's dependencies open modules
    // through GModule while they initialise, and GModule's lock must be taken
    // before the loader's own, as every other thread takes them. Kept for the
    // life of the process: views and their objects use it until the end.
    GModule* lib = g_module_open(kLibrary, static_cast<GModuleFlags>(G_MODULE_BIND_LOCAL));
    if (!lib)
        std::fprintf(stderr, "%s: the map cannot be shown: %s\n", AfxProgramName().c_str(),
                     g_module_error());
    bool ok = lib && Fill(lib, &api);
    std::vector<std::function<void(const WebKitApi*)>> waiting;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.api = api;
        // The release store comes after the copy into s.api and pairs with the acquire loads: a
        // thread that sees the pointer also sees the filled table. When a lookup failed the
        // pointer stays null, although api was copied.
        if (ok)
            s.loaded.store(&s.api, std::memory_order_release);
        s.ended = true;
        // Emptied under the same lock that sets ended, so a callback is either in this list or its
        // caller sees ended and queues it itself; none is lost or run twice.
        waiting.swap(s.waiting);
    }
    const WebKitApi* table = s.loaded.load(std::memory_order_acquire);
    // Done after the lock is released: before AfxWinInit the queue call runs fn at once on this
    // thread, and an fn that calls WhenWebKitLoaded would otherwise block on the lock.
    for (auto& fn : waiting)
        AfxQueueOnWindowThread([fn = std::move(fn), table] { fn(table); });
}
} // namespace

void StartLoadingWebKit()
{
    Loader& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The flag is never reset, so a failed load is not tried again.
    if (s.started)
        return;
    s.started = true;
    try {
        s.worker = std::thread(Load);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s: the map cannot be shown: %s\n", AfxProgramName().c_str(),
                     e.what());
        s.ended = true;
    }
}

const WebKitApi* WebKitIfLoaded()
{
    return State().loaded.load(std::memory_order_acquire);
}

void DeferWebKitLoading()
{
    Loader& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.deferred = true;
}

void WhenWebKitLoaded(std::function<void(const WebKitApi*)> fn)
{
    Loader& s = State();
    bool deferred;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Copied out so that the lock is free again before StartLoadingWebKit, which takes the
        // same non-recursive mutex.
        deferred = s.deferred;
    }
    if (!deferred)
        StartLoadingWebKit();
    const WebKitApi* table = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Testing and parking happen in one locked step; otherwise Load could empty the list in
        // between and fn would wait forever.
        if (!s.ended) {
            s.waiting.push_back(std::move(fn));
            return;
        }
        // Once ended is set this pointer no longer changes: the table, or null after a failure.
        table = s.loaded.load(std::memory_order_acquire);
    }
    AfxQueueOnWindowThread([fn = std::move(fn), table] { fn(table); });
}
