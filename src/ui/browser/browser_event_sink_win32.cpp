#include "ui/browser/browser_event_sink_win32.h"

#include <exdisp.h>
#include <exdispid.h>

#include "base/com_ptr_win32.h"

namespace tavelo {

void* BrowserEventSink::InterfaceFor(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2))
        return static_cast<IDispatch*>(this);
    return nullptr;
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

}  // namespace tavelo
