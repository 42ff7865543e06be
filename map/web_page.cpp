/*
 * Turns a function name and strings into dispatch calls on the page's script object:
 * LookUpFunction finds the object and the id, ArgumentBlock lays out the arguments, and Invoke or
 * InvokeMany runs the function. BeginWait and EndWait bracket these exchanges, so IsCalling is
 * true while the window loop may run handlers. COM references are counted by hand: after a
 * successful lookup, every way out has to release script.
 */
#include "map/web_page.h"

#include <cstring>
#include <limits>

namespace
{
// The argument arrays of one or more calls in one block, each call's strings
// last first, as the dispatch convention wants; Params()[c] describes call c.
// The block owns the strings.
class ArgumentBlock
{
  public:
    ArgumentBlock(const std::vector<std::string>* lists, size_t count) : params_(count)
    {
        // The total is counted first so that values_ has its final size before addresses into it
        // are stored; growing it later would move the elements and leave params_ pointing at freed
        // memory.
        size_t total = 0;
        for (size_t c = 0; c < count; ++c)
            total += lists[c].size();
        values_.resize(total);
        for (VARIANT& v : values_)
            VariantInit(&v);
        size_t at = 0;
        for (size_t c = 0; c < count; ++c) {
            const std::vector<std::string>& list = lists[c];
            const size_t n = list.size();
            // Lists {"a", "b"} and {"c"} fill values_ with b, a, c; params_[0] starts at index 0
            // with two arguments, params_[1] at index 2 with one.
            for (size_t k = 0; k < n; ++k) {
                values_[at + k].vt = VT_BSTR;
                values_[at + k].bstrVal = SysAllocString(list[n - 1 - k].c_str());
            }
            // No arguments: an empty list, not a single empty string.
            params_[c] = DISPPARAMS{n ? &values_[at] : nullptr, nullptr, static_cast<UINT>(n), 0};
            at += n;
        }
    }
    ~ArgumentBlock()
    {
        for (VARIANT& v : values_)
            VariantClear(&v);
    }
    // A copy would free the same strings a second time.
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;

    DISPPARAMS* Params() { return params_.data(); }

  private:
    std::vector<VARIANT> values_;
    std::vector<DISPPARAMS> params_;
};

// The exception record's texts are the caller's to free.
void FreeExceptionTexts(EXCEPINFO* excep)
{
    // SysFreeString ignores null, so a zeroed record that the call never filled can be passed too.
    SysFreeString(excep->bstrSource);
    SysFreeString(excep->bstrDescription);
    SysFreeString(excep->bstrHelpFile);
}
} // namespace

CWebPage::~CWebPage()
{
    if (document)
        document->Release();
    document = nullptr;
}

bool CWebPage::AttachDocument(IDispatch* d)
{
    if (!d) {
        RecordError("NULL pointer");
        return false;
    }
    if (document) {
        document->Release();
        document = nullptr;
    }
    d->AddRef(); // held for the rest of the call
    void* html = nullptr;
    HRESULT hr = d->QueryInterface(IID_IHTMLDocument2, &html);
    if (SUCCEEDED(hr) && html) {
        // QueryInterface has already counted this reference; the destructor or the next
        // AttachDocument releases it.
        document = static_cast<IHTMLDocument2*>(html);
        d->Release();
        return true;
    }
    RecordError("Failed to get HTML document COM object");
    d->Release();
    return false;
}

bool CWebPage::GetScriptObject(IDispatch** out)
{
    if (!document) {
        RecordError("NULL pointer");
        return false;
    }
    return SUCCEEDED(document->get_Script(out));
}

bool CWebPage::LookUpFunction(const std::string& function, IDispatch** script, DISPID* id)
{
    *script = nullptr;
    *id = DISPID_UNKNOWN;
    // The call may succeed and still give no object, so the pointer is tested as well. When
    // unbound, this text replaces the "NULL pointer" that GetScriptObject recorded.
    if (!GetScriptObject(script) || !*script) {
        RecordError("Cannot GetScript");
        return false;
    }
    // Texts are UTF-8 on both sides: the name goes over unchanged.
    std::string name_copy = function;
    // GetIDsOfNames takes a pointer to writable text, hence the copy.
    LPOLESTR name = &name_copy[0];
    BeginWait(); // the page may be asked whether it has the function
    HRESULT hr = (*script)->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, id);
    // The count is back to zero here for an outermost call, so the call end handler also runs
    // between the lookup and the Invoke.
    EndWait();
    if (FAILED(hr)) {
        RecordError(SystemErrorText(hr));
        (*script)->Release();
        *script = nullptr;
        return false;
    }
    return true;
}

bool CWebPage::CallScriptFunction(const std::string& function,
                                  const std::vector<std::string>& arguments, VARIANT* result)
{
    IDispatch* script = nullptr;
    DISPID id = DISPID_UNKNOWN;
    if (!LookUpFunction(function, &script, &id))
        return false;

    ArgumentBlock block(&arguments, 1);
    EXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    UINT arg_err = static_cast<UINT>(-1);
    // The return value lands here first, so a failed call leaves the caller's result untouched.
    VARIANT local;
    VariantInit(&local);

    BeginWait();
    HRESULT hr =
        script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, block.Params(), &local, &excep, &arg_err);
    // The call end handler runs before this call's failure is recorded, so it still sees the
    // earlier last_error.
    EndWait();
    FreeExceptionTexts(&excep);

    if (FAILED(hr)) {
        RecordError(SystemErrorText(hr));
        VariantClear(&local);
        script->Release();
        return false;
    }
    if (result) {
        // VariantCopy clears its target first, which is why result has to be initialised by the
        // caller. A failed copy still returns true, since the page function did run.
        HRESULT copied = VariantCopy(result, &local);
        if (FAILED(copied)) {
            // The caller's value says what went wrong, instead of an exception.
            VariantClear(result);
            result->vt = VT_ERROR;
            result->scode = copied;
        }
    }
    VariantClear(&local);
    script->Release();
    return true;
}

bool CWebPage::CallScriptFunctionForEach(
    const std::string& function, const std::vector<std::vector<std::string>>& argument_lists)
{
    if (argument_lists.empty())
        return true;
    // The dispatch interface counts calls in a UINT; a larger size would be cut short by the cast
    // below.
    if (argument_lists.size() > std::numeric_limits<UINT>::max()) {
        RecordError(SystemErrorText(E_INVALIDARG));
        return false;
    }
    IDispatch* script = nullptr;
    DISPID id = DISPID_UNKNOWN;
    if (!LookUpFunction(function, &script, &id))
        return false;

    const UINT count = static_cast<UINT>(argument_lists.size());
    ArgumentBlock block(argument_lists.data(), count);
    // Starting at S_OK lets an exchange that fails without filling in results be told apart: then
    // only overall shows the failure.
    std::vector<HRESULT> results(count, S_OK);
    HRESULT overall = S_OK;
    void* many = nullptr;
    // One wait spans the whole batch, so IsCalling stays true between the calls of the fallback
    // loop.
    BeginWait();
    if (SUCCEEDED(script->QueryInterface(IID_IDispatchMany, &many)) && many) {
        auto* batch = static_cast<IDispatchMany*>(many);
        overall = batch->InvokeMany(id, count, block.Params(), results.data());
        batch->Release();
    } else {
        // One round trip per call, as separate CallScriptFunction calls.
        for (UINT c = 0; c < count; ++c) {
            // Zeroed afresh for each call: otherwise texts freed after the previous call could be
            // freed again.
            EXCEPINFO excep;
            memset(&excep, 0, sizeof excep);
            UINT arg_err = static_cast<UINT>(-1);
            VARIANT local;
            VariantInit(&local);
            results[c] = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, block.Params() + c,
                                        &local, &excep, &arg_err);
            FreeExceptionTexts(&excep);
            VariantClear(&local);
        }
    }
    EndWait();
    script->Release();

    HRESULT last_failure = S_OK;
    // With results S_OK, failure A, failure B the loop ends on B. If all are S_OK but overall is
    // another success code such as S_FALSE, E_FAIL is reported.
    for (HRESULT r : results)
        if (FAILED(r))
            last_failure = r;
    // An exchange that failed without saying which calls it concerns.
    if (last_failure == S_OK && overall != S_OK)
        last_failure = FAILED(overall) ? overall : E_FAIL;
    if (last_failure == S_OK)
        return true;
    RecordError(SystemErrorText(last_failure));
    return false;
}

// The shorter overloads only pack their strings into a vector, so lookup, waiting and error
// handling stay in one place.
bool CWebPage::CallScriptFunction(const std::string& function, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1,
                                  VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1,
                                  const std::string& a2, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1, a2}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1,
                                  const std::string& a2, const std::string& a3, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1, a2, a3}, result);
}

void CWebPage::EndWait()
{
    // The count falls before the handler runs, so IsCalling is already false inside it.
    if (--calls_waiting == 0 && call_end_handler)
        call_end_handler();
}

void CWebPage::RecordError(const std::string& text)
{
    // Each failure replaces the text before it, and a successful call does not clear it; the
    // return value tells whether a call failed.
    last_error = "JSCall Error:\n" + text;
}

std::string CWebPage::SystemErrorText(HRESULT code)
{
    std::string text;
    if (!FormatSystemMessage(code, &text))
        return "FormatMessage Netive Error";
    return text;
}
