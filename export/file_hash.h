// SHA-256 of files, through GLib's GChecksum. Any thread; blocking I/O.
#pragma once
#include <string>

// The lower-case hex SHA-256 of the regular file at `path`. Returns 0, or a
// negative errno (*hex then empty).
int export_sha256_file(const std::string& path, std::string* hex);
