// Receives the browser's DWebBrowserEvents2 and turns navigate-complete into
// a plain call; every other event is acknowledged and ignored.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <functional>

namespace tavelo::ui {

// COM objects are destroyed by their own Release, never through an interface
// pointer, so the interfaces' missing virtual destructors do not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class BrowserEventSink final : public IDispatch {
  public:
    using NavigateComplete = std::function<void()>;

    BrowserEventSink() = default;
    BrowserEventSink(const BrowserEventSink&) = delete;
    BrowserEventSink& operator=(const BrowserEventSink&) = delete;

    void SetNavigateComplete(NavigateComplete handler) { navigateComplete_ = std::move(handler); }
    // Events that still arrive after this reach nobody.
    void Detach() { navigateComplete_ = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  private:
    ~BrowserEventSink() = default;

    ULONG references_ = 1;
    NavigateComplete navigateComplete_;
};
#pragma GCC diagnostic pop

}  // namespace tavelo::ui
