// CString and CArray: the small text and array classes the window side uses.
// Plain values with no thread affinity; no locking (guard them like any value).
// Texts are UTF-8; lengths count bytes.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

class CString
{
  public:
    CString() = default;
    CString(const char* s) : text_(s ? s : "") {}   // NOLINT: converts like the original
    CString(std::string s) : text_(std::move(s)) {} // NOLINT

    operator const char*() const { return text_.c_str(); } // NOLINT
    operator const std::string&() const { return text_; }  // NOLINT
    const char* GetString() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    CString& operator=(const char* s)
    {
        text_ = s ? s : "";
        return *this;
    }
    CString& operator+=(const char* s)
    {
        text_ += s ? s : "";
        return *this;
    }
    bool operator==(const char* s) const { return text_ == (s ? s : ""); }
    bool operator!=(const char* s) const { return !(*this == s); }
    bool operator==(const CString& s) const { return text_ == s.text_; }
    bool operator!=(const CString& s) const { return text_ != s.text_; }

    // Replaces every occurrence of from (non-empty) by to, left to right;
    // returns the number of replacements.
    int Replace(const char* from, const char* to);

    // printf-style formatting into this string.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::string text_;
};

// A growable array of values, indexed from 0.
template <typename T, typename ARG_T = const T&> class CArray
{
  public:
    // Appends and returns the new element's index.
    INT_PTR Add(ARG_T value)
    {
        items_.push_back(value);
        return static_cast<INT_PTR>(items_.size() - 1);
    }
    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    T& GetAt(INT_PTR i) { return items_.at(static_cast<size_t>(i)); }
    const T& GetAt(INT_PTR i) const { return items_.at(static_cast<size_t>(i)); }
    T& operator[](INT_PTR i) { return GetAt(i); }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    void RemoveAll() { items_.clear(); }

  private:
    std::vector<T> items_;
};
