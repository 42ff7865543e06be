// Folders served to the browser controls under an address scheme of the
// program's own: scheme://host/path is the file at path in the folder given
// for that host. A page served this way has an origin of its own
// (scheme://host): it loads its scripts, style sheets and pictures from its
// folder, and its scripts read nothing outside it (no "..", no link leads out:
// every file is checked to lie in the folder once links are resolved).
//
// The scheme counts as local to the browser, so its pages may also show
// pictures from file: addresses (a local tile folder); their scripts cannot
// read file: addresses, and a fetch of one of the folder's own files from a
// script is refused as well (local origins share nothing with each other).
//
// Threads: window thread only.
#pragma once
#include <functional>
#include <string>

struct WebKitApi;

// Serves `folder` (made absolute) at scheme://host/; a later call for the
// same scheme and host replaces the folder for the requests that follow.
// scheme: lower-case letters, digits, '+', '-', '.'; host: lower-case.
void AfxServeFolder(const std::string& scheme, const std::string& host, const std::string& folder);

// The address of `relative` ('/'-separated, below the folder) as served at
// scheme://host, its characters escaped as an address needs.
std::string AfxServedUri(const std::string& scheme, const std::string& host,
                         const std::string& relative);

// Serves `text` as the file `relative` of scheme://host/, before any file of
// the folder of that name (a setting the program writes for its pages). A
// changed text reaches the pages loaded from then on.
void AfxServeText(const std::string& scheme, const std::string& host, const std::string& relative,
                  const std::string& text, const std::string& mime_type);

// The answer to one request of a route: ok with the bytes and their type, or
// the reason it failed.
struct ServedAnswer {
    bool ok = false;
    std::string data;
    std::string mime_type;
    std::string error;
};
using ServedReply = std::function<void(ServedAnswer)>;
// Answers every address of scheme://host/ through `handler` instead of a
// folder: it is called on the window thread with the address's path and
// query ("/16/53958/24829?s=2") and a reply to call once, from any thread
// (the answer reaches the browser on the window thread), so the work may go
// to a worker and the window thread never waits for it.
void AfxServeRoute(const std::string& scheme, const std::string& host,
                   std::function<void(const std::string& path, ServedReply reply)> handler);

// Registers every scheme served so far with the browser library (the browser
// layer calls it when the library has loaded; AfxServeFolder calls it after).
void RegisterServedFolderSchemes(const WebKitApi* api);
