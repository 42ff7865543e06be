/*
 * Replaces text in place, and formats by measuring first, then writing.
 */
#include "platform/cstring.h"

#include <cstdio>

int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    std::string f(from), t(to ? to : "");
    int count = 0;
    // Resumes after the inserted text: "a" to "aa" in "aa" gives "aaaa", count 2.
    for (size_t pos = text_.find(f); pos != std::string::npos;
         pos = text_.find(f, pos + t.size())) {
        text_.replace(pos, f.size(), t);
        ++count;
    }
    return count;
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up its list; args must stay fresh for the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        text_.clear();
    } else {
        std::string out(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(n));
        // Replaced only now, so arguments may point into the old text.
        text_ = std::move(out);
    }
    va_end(args);
}
