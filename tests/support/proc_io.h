// Bytes this process has read so far, all files together (rchar of
// /proc/self/io); -1 where the system does not tell.
#pragma once

namespace wayloom_test
{
long long process_bytes_read();
}
