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
#include <string>

struct WebKitApi;

// Serves `folder` (made absolute) at scheme://host/; a later call for the
// same scheme and host replaces the folder for the requests that follow.
// scheme: lower-case letters, digits, '+', '-', '.'; host: lower-case.
void AfxServeFolder(const std::string& scheme, const std::string& host, const std::string& folder);

// The address of `relative` ('/'-separated, below the folder) as served at
// scheme://host, its characters escaped as an address needs.
std::string AfxServedUri(const std::string& scheme, const std::string& host, const std::string& relative);

// Registers every scheme served so far with the browser library (the browser
// layer calls it when the library has loaded; AfxServeFolder calls it after).
void RegisterServedFolderSchemes(const WebKitApi* api);
