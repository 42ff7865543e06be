// The browser library, loaded while the program starts instead of by the
// dynamic loader before main: it and its hundred-odd dependencies cost more
// than everything else the first picture needs. Its calls are reached
// through this table; the layer includes the library's headers for their
// types and constants only.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>

struct WebKitApi {
    GtkWidget* (*web_view_new)();
    WebKitSettings* (*web_view_get_settings)(WebKitWebView*);
    void (*web_view_load_uri)(WebKitWebView*, const gchar*);
    const gchar* (*web_view_get_uri)(WebKitWebView*);
    const gchar* (*web_view_get_title)(WebKitWebView*);
    gboolean (*web_view_is_loading)(WebKitWebView*);
    void (*web_view_evaluate_javascript)(WebKitWebView*, const char*, gssize, const char*,
                                         const char*, GCancellable*, GAsyncReadyCallback, gpointer);
    JSCValue* (*web_view_evaluate_javascript_finish)(WebKitWebView*, GAsyncResult*, GError**);
    void (*web_view_get_snapshot)(WebKitWebView*, WebKitSnapshotRegion, WebKitSnapshotOptions,
                                  GCancellable*, GAsyncReadyCallback, gpointer);
    cairo_surface_t* (*web_view_get_snapshot_finish)(WebKitWebView*, GAsyncResult*, GError**);
    void (*settings_set_allow_file_access_from_file_urls)(WebKitSettings*, gboolean);
    void (*settings_set_allow_universal_access_from_file_urls)(WebKitSettings*, gboolean);
    void (*settings_set_hardware_acceleration_policy)(WebKitSettings*,
                                                      WebKitHardwareAccelerationPolicy);
    WebKitScriptDialogType (*script_dialog_get_dialog_type)(WebKitScriptDialog*);
    const gchar* (*script_dialog_get_message)(WebKitScriptDialog*);
    void (*script_dialog_confirm_set_confirmed)(WebKitScriptDialog*, gboolean);
    const gchar* (*script_dialog_prompt_get_default_text)(WebKitScriptDialog*);
    void (*script_dialog_prompt_set_text)(WebKitScriptDialog*, const gchar*);
    WebKitNavigationAction* (*navigation_policy_decision_get_navigation_action)(
        WebKitNavigationPolicyDecision*);
    WebKitURIRequest* (*navigation_action_get_request)(WebKitNavigationAction*);
    WebKitNavigationType (*navigation_action_get_navigation_type)(WebKitNavigationAction*);
    const gchar* (*uri_request_get_uri)(WebKitURIRequest*);
    void (*policy_decision_ignore)(WebKitPolicyDecision*);
    WebKitWebContext* (*web_context_get_default)();
    void (*web_context_register_uri_scheme)(WebKitWebContext*, const gchar*,
                                            WebKitURISchemeRequestCallback, gpointer,
                                            GDestroyNotify);
    WebKitSecurityManager* (*web_context_get_security_manager)(WebKitWebContext*);
    void (*web_context_clear_cache)(WebKitWebContext*);
    void (*security_manager_register_uri_scheme_as_local)(WebKitSecurityManager*, const gchar*);
    const gchar* (*uri_scheme_request_get_uri)(WebKitURISchemeRequest*);
    void (*uri_scheme_request_finish)(WebKitURISchemeRequest*, GInputStream*, gint64, const gchar*);
    void (*uri_scheme_request_finish_error)(WebKitURISchemeRequest*, GError*);
    gboolean (*value_is_undefined)(JSCValue*);
    gboolean (*value_is_null)(JSCValue*);
    gboolean (*value_is_boolean)(JSCValue*);
    gboolean (*value_is_number)(JSCValue*);
    gboolean (*value_is_string)(JSCValue*);
    gboolean (*value_to_boolean)(JSCValue*);
    double (*value_to_double)(JSCValue*);
    char* (*value_to_string)(JSCValue*);
    char* (*value_to_json)(JSCValue*, guint);
    WebKitUserContentManager* (*web_view_get_user_content_manager)(WebKitWebView*);
    gboolean (*user_content_manager_register_script_message_handler)(WebKitUserContentManager*,
                                                                     const gchar*);
    JSCValue* (*javascript_result_get_js_value)(WebKitJavascriptResult*);
};

// Starts loading the library on a worker thread; later calls do nothing.
// Any thread, also before the toolkit is initialised.
void StartLoadingWebKit();

// The table once the library has loaded; null while it loads, and for good
// when it could not be loaded (the reason went to standard error). Any thread.
const WebKitApi* WebKitIfLoaded();

// From now on only StartLoadingWebKit starts the loading (the program picks
// its moment). Any thread.
void DeferWebKitLoading();

// Runs fn on the window thread once loading has ended (queued at once when it
// already has), with the table or null. Starts the loading if needed, unless
// it is deferred.
void WhenWebKitLoaded(std::function<void(const WebKitApi*)> fn);
