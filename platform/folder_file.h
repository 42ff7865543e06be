// Files read on behalf of whatever names them (a page's address, a map
// tile's place in its folder): only regular files, kept inside their folder
// once links are resolved, opened without blocking and never read past a cap,
// so a FIFO, a device or a link out of the folder costs nothing.
// Plain file calls: any thread, no locks.
#pragma once
#include <cstddef>
#include <string>

// The real path of `wanted` when it is a regular file that lies inside
// `folder` once the links of both are resolved; "" when it is missing, lies
// outside (a link leads out, say) or is not a regular file.
std::string AfxFileInFolder(const std::string& folder, const std::string& wanted);

// Reads the file at `path` whole into *data (replaced). It is opened without
// blocking and its size is checked before a byte is read. 1 when read; 0 when
// there is no such file; -1 with *error naming the file when it is not a
// regular file, cannot be read, or holds more than `max_bytes` bytes.
int AfxReadRegularFile(const std::string& path, size_t max_bytes, std::string* data,
                       std::string* error);
