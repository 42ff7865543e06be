// The late-bound call model of the hosted browser: reference-counted
// interfaces (IUnknown, IDispatch, IHTMLDocument2), VARIANT values, BSTR
// strings, result codes (HRESULT) and their texts.
//
// Texts: a BSTR here holds UTF-8 (the page's strings go to and from the
// script engine as UTF-8), so "converting to the wide form" is a copy.
// Threads: the objects the browser hands out are used on the window thread;
// the value helpers (VARIANT, BSTR, FormatSystemMessage) on any thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win_types.h"

using HRESULT = int32_t;
using SCODE = int32_t;
using ULONG = uint32_t;
using DISPID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
constexpr HRESULT MakeHresult(uint32_t v)
{
    return static_cast<HRESULT>(v);
}

// Result codes. The texts FormatSystemMessage gives are in dispatch.cpp.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
// The browser layer's own codes.
constexpr HRESULT WL_E_PAGE_LOADING = MakeHresult(0x80040301); // call refused while a page loads
constexpr HRESULT WL_E_PAGE_TIMEOUT = MakeHresult(0x80040302); // the page did not answer in time
constexpr HRESULT WL_E_BROWSER_GONE = MakeHresult(0x80040303); // the browser window was destroyed
constexpr HRESULT WL_E_NO_WINDOW_THREAD = MakeHresult(0x80040304); // called off the window thread
constexpr HRESULT WL_E_PAGE_BUSY =
    MakeHresult(0x80040305); // another call or a page box holds the page

// The operating system's text for a result code, ending with a line end, in
// *text. false (and *text untouched) when there is no text for the code.
bool FormatSystemMessage(HRESULT code, std::string* text);

// ---- interface identities ------------------------------------------------------
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    bool operator==(const GUID& o) const { return memcmp(this, &o, sizeof(GUID)) == 0; }
    bool operator!=(const GUID& o) const { return !(*this == o); }
};
using IID = GUID;
using REFIID = const IID&;

constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IHTMLDocument2 = {
    0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// Our own: IDispatchMany (below).
constexpr IID IID_IDispatchMany = {
    0x5E0A7C31, 0x8F2B, 0x4D6E, {0x9A, 0x14, 0x3C, 0x7B, 0x21, 0xE8, 0x60, 0x4F}};

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr uint16_t DISPATCH_METHOD = 0x1;
constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr DISPID DISPID_UNKNOWN = -1;

// ---- strings and values -----------------------------------------------------------
// A counted string: SysFreeString frees it; null is the empty string.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
};
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct IDispatch;
struct VARIANT {
    VARTYPE vt;
    union {
        int32_t lVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IDispatch* pdispVal;
        SCODE scode;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what v owns (string, reference) and makes it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// dst := a copy of src (its own string / reference); dst is cleared first.
HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);

struct DISPPARAMS {
    VARIANTARG* rgvarg; // arguments, last argument first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;      // owned by the caller after the call
    BSTR bstrDescription; // the script's error message; owned by the caller
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};

// ---- interfaces -----------------------------------------------------------------------
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    virtual ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    // Dispatch ids of the names (only one name is supported). Fails with
    // DISP_E_UNKNOWNNAME when the object has no member of that name.
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                  DISPID* ids) = 0;
    // Calls the member; blocks until it has finished.
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, UINT* arg_err) = 0;
};
using LPDISPATCH = IDispatch*;

// Offered by a dispatch object whose calls cross to another process (the
// page's script object): many calls of one member in a single exchange, for
// callers that would otherwise pay one round trip per call.
struct IDispatchMany : IUnknown {
    // Calls member id once per element of calls (positional arguments only,
    // as for Invoke with DISPATCH_METHOD), in order; each call runs whether or
    // not the ones before it failed, as separate Invoke calls would. results
    // (null, or count codes) receives each call's code. Results of the calls
    // are not returned. S_OK when every call succeeded, S_FALSE when at least
    // one failed; a failure code (page loading, not answering, gone) when the
    // page could not be reached for some of them: results then holds that
    // code for each call that did not run.
    virtual HRESULT InvokeMany(DISPID id, UINT count, DISPPARAMS* calls, HRESULT* results) = 0;
};
using LPUNKNOWN = IUnknown*;

// The HTML document of the browser: its script object is the page's window.
struct IHTMLDocument2 : IDispatch {
    // *script := the script object (a new reference for the caller).
    virtual HRESULT get_Script(IDispatch** script) = 0;
};
