// Values of the late-bound call model and the texts of its result codes.
#include "platform/dispatch.h"

#include <cstdlib>

// The result points past the length word, at the characters, so it also reads as an ordinary C
// string. For "page" with length 4 the block is 9 bytes: the count at offset 0, the text at 4, the
// NUL at 8. A null text with a nonzero length leaves the characters unset for the caller to fill.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // A length word before the characters, a NUL after them.
    auto* block = static_cast<char*>(malloc(sizeof(uint32_t) + length + 1));
    if (!block)
        return nullptr;
    uint32_t n = length;
    memcpy(block, &n, sizeof n);
    char* s = block + sizeof(uint32_t);
    if (text && length)
        memcpy(s, text, length);
    s[length] = '\0';
    return s;
}

BSTR SysAllocString(const OLECHAR* text)
{
    // Null stays null, which SysStringLen counts as length 0; an empty text still gets a block of
    // its own.
    return text ? SysAllocStringLen(text, static_cast<UINT>(strlen(text))) : nullptr;
}

void SysFreeString(BSTR s)
{
    // malloc returned the address of the length word, so free needs that address. Only strings
    // from the two allocators above may come here.
    if (s)
        free(s - sizeof(uint32_t));
}

UINT SysStringLen(BSTR s)
{
    if (!s)
        return 0;
    uint32_t n;
    memcpy(&n, s - sizeof(uint32_t), sizeof n);
    return n;
}

void VariantInit(VARIANT* v)
{
    // Releases nothing: a value that still owns a string or reference goes through VariantClear
    // instead.
    memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_POINTER;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    if (v->vt == VT_DISPATCH && v->pdispVal)
        v->pdispVal->Release();
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src)
{
    if (!dst || !src)
        return E_POINTER;
    // Clearing dst first would free the very string or reference about to be copied.
    if (dst == src)
        return S_OK;
    // If the string allocation below fails, dst is left VT_EMPTY.
    VariantClear(dst);
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        // Taking the stored length instead of strlen keeps NULs inside the text.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    }
    if (src->vt == VT_DISPATCH && src->pdispVal)
        src->pdispVal->AddRef();
    *dst = copy;
    return S_OK;
}

bool FormatSystemMessage(HRESULT code, std::string* text)
{
    static const struct {
        HRESULT code;
        const char* text;
    } table[] = {
        {S_OK, "The operation completed successfully.\n"},
        {E_NOTIMPL, "Not implemented.\n"},
        {E_NOINTERFACE, "No such interface supported.\n"},
        {E_POINTER, "Invalid pointer.\n"},
        {E_FAIL, "Unspecified error.\n"},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\n"},
        {E_INVALIDARG, "The parameter is incorrect.\n"},
        {DISP_E_MEMBERNOTFOUND, "The page has no script function of that name.\n"},
        {DISP_E_TYPEMISMATCH, "An argument has a type that cannot be passed to a page script.\n"},
        {DISP_E_UNKNOWNNAME, "Unknown name: the page defines no script function of that name.\n"},
        {DISP_E_EXCEPTION, "The page script raised an exception.\n"},
        {DISP_E_BADPARAMCOUNT, "Invalid number of parameters.\n"},
        {WL_E_PAGE_LOADING, "The page is still loading; the script call was not made.\n"},
        {WL_E_PAGE_TIMEOUT, "The page did not finish the script call in time.\n"},
        {WL_E_BROWSER_GONE, "The browser window no longer exists.\n"},
        {WL_E_NO_WINDOW_THREAD, "Page scripts can only be called on the window thread.\n"},
        {WL_E_PAGE_BUSY,
         "The page is busy with another script call or a box; the script call was not made.\n"},
    };
    // Codes match exactly, so S_FALSE, which has no entry, gives false although it counts as
    // success.
    for (const auto& e : table) {
        if (e.code == code) {
            *text = e.text;
            return true;
        }
    }
    return false;
}
