#include "ui/browser/browser_event_sink_win32.h"

#include <exdisp.h>
#include <exdispid.h>

#include "ui/browser/com_ptr_win32.h"

namespace tavelo::ui {

STDMETHODIMP BrowserEventSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) BrowserEventSink::AddRef() {
    return ++references_;
}

STDMETHODIMP_(ULONG) BrowserEventSink::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP BrowserEventSink::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP BrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP BrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                      EXCEPINFO*, UINT*) {
    if (id != DISPID_NAVIGATECOMPLETE2 || !navigateComplete_) return S_OK;
    // The handler may close the host, which detaches and releases this sink:
    // keep both the sink and the handler alive until the call is over.
    const auto self = ComPtr<BrowserEventSink>::Share(this);
    // No exception may travel back into the browser's code.
    try {
        const NavigateComplete handler = navigateComplete_;
        handler();
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

}  // namespace tavelo::ui
