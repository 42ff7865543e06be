#include "map/web_page.h"

CWebPage::~CWebPage()
{
    if (document) document->Release();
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
    d->AddRef();  // held for the rest of the call
    void* html = nullptr;
    HRESULT hr = d->QueryInterface(IID_IHTMLDocument2, &html);
    if (SUCCEEDED(hr) && html) {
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

bool CWebPage::CallScriptFunction(const std::string& function, const std::vector<std::string>& arguments,
                                  VARIANT* result)
{
    IDispatch* script = nullptr;
    if (!GetScriptObject(&script) || !script) {
        RecordError("Cannot GetScript");
        return false;
    }

    // Texts are UTF-8 on both sides: the name goes over unchanged.
    std::string name_copy = function;
    LPOLESTR name = &name_copy[0];
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = script->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (FAILED(hr)) {
        RecordError(SystemErrorText(hr));
        script->Release();
        return false;
    }

    // Arguments in reverse order, as the dispatch convention wants.
    const size_t n = arguments.size();
    std::vector<VARIANT> args(n);
    for (size_t k = 0; k < n; ++k) {
        VariantInit(&args[k]);
        args[k].vt = VT_BSTR;
        args[k].bstrVal = SysAllocString(arguments[n - 1 - k].c_str());
    }
    DISPPARAMS params = {n ? args.data() : nullptr, nullptr, static_cast<UINT>(n), 0};
    EXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    UINT arg_err = static_cast<UINT>(-1);
    VARIANT local;
    VariantInit(&local);

    hr = script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &local, &excep, &arg_err);

    for (VARIANT& a : args) VariantClear(&a);
    // The exception record's texts are ours to free.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    if (FAILED(hr)) {
        RecordError(SystemErrorText(hr));
        VariantClear(&local);
        script->Release();
        return false;
    }
    if (result) {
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

bool CWebPage::CallScriptFunction(const std::string& function, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1, const std::string& a2,
                                  VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1, a2}, result);
}

bool CWebPage::CallScriptFunction(const std::string& function, const std::string& a1, const std::string& a2,
                                  const std::string& a3, VARIANT* result)
{
    return CallScriptFunction(function, std::vector<std::string>{a1, a2, a3}, result);
}

void CWebPage::RecordError(const std::string& text) { last_error = "JSCall Error:\n" + text; }

std::string CWebPage::SystemErrorText(HRESULT code)
{
    std::string text;
    if (!FormatSystemMessage(code, &text)) return "FormatMessage Netive Error";
    return text;
}
