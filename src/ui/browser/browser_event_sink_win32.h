// Receives the browser's DWebBrowserEvents2 and turns navigate-complete into
// a plain call; every other event is acknowledged and ignored.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <functional>

#include "base/com_object_win32.h"

namespace tavelo {

class BrowserEventSink final : public ComObject<BrowserEventSink, IDispatch> {
  public:
    using NavigateComplete = std::function<void()>;

    BrowserEventSink() = default;

    void SetNavigateComplete(NavigateComplete handler) { navigateComplete_ = std::move(handler); }
    // Events that still arrive after this reach nobody.
    void Detach() { navigateComplete_ = nullptr; }

    // IUnknown
    void* InterfaceFor(REFIID iid);

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  private:
    friend ComObject;
    ~BrowserEventSink() = default;

    NavigateComplete navigateComplete_;
};

}  // namespace tavelo
