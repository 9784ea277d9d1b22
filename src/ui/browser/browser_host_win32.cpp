#include "ui/browser/browser_host_win32.h"

#include <oleauto.h>

#include <utility>

namespace tavelo {
namespace {

// A VARIANT that clears itself.
class ScopedVariant {
  public:
    ScopedVariant() { VariantInit(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    ~ScopedVariant() { VariantClear(&value_); }

    static ScopedVariant Int(LONG number) {
        ScopedVariant v;
        v.value_.vt = VT_I4;
        v.value_.lVal = number;
        return v;
    }
    // Empty when the string cannot be allocated.
    static ScopedVariant String(const std::wstring& text) {
        ScopedVariant v;
        // The length is passed along, so an empty text still gives a valid BSTR; null means only
        // that memory ran out.
        BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (copy) {
            v.value_.vt = VT_BSTR;
            v.value_.bstrVal = copy;
        }
        return v;
    }

    // Takes over the raw value, string pointer included. Resetting the source leaves one owner, so
    // the string is freed once.
    ScopedVariant(ScopedVariant&& other) noexcept : value_(other.value_) {
        VariantInit(&other.value_);
    }

    VARIANT* Get() { return &value_; }
    VARTYPE Type() const { return value_.vt; }

  private:
    VARIANT value_;
};

// A BSTR that frees itself.
class ScopedBstr {
  public:
    ScopedBstr() = default;
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ~ScopedBstr() { SysFreeString(value_); }

    // For calls that write a new string through the pointer: the old one is freed first, or it
    // would leak. SysFreeString accepts null.
    BSTR* Put() {
        SysFreeString(std::exchange(value_, nullptr));
        return &value_;
    }
    std::wstring Text() const {
        return value_ ? std::wstring(value_, SysStringLen(value_)) : std::wstring();
    }

  private:
    BSTR value_ = nullptr;
};

// VARIANT_TRUE is -1, not 1, so a plain cast of the bool would not do.
VARIANT_BOOL ToVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

bool IsKeyMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

}  // namespace

// A host that is already open or a container that is no window is refused before anything changes.
// From there on each step runs only if the needed ones before it succeeded, and hr keeps the first
// failure.
HRESULT BrowserHost::Open(HWND container) {
    if (IsOpen()) return E_UNEXPECTED;
    if (!IsWindow(container)) return E_INVALIDARG;
    container_ = container;
    site_ = MakeComObject<BrowserSite>(container);
    sink_ = MakeComObject<BrowserEventSink>();
    // Set before the events are connected, so that the first navigation already finds its handler.
    sink_->SetNavigateComplete(navigateComplete_);

    HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  object_.PutVoid());
    // The site must be in place before activation, when the object asks it for its window and
    // surroundings.
    if (SUCCEEDED(hr)) hr = object_->SetClientSite(site_.Get());
    if (SUCCEEDED(hr)) {
        RECT area{};
        GetClientRect(container, &area);
        hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, container, &area);
    }
    if (SUCCEEDED(hr)) hr = object_.QueryTo(IID_IOleInPlaceObject, inPlace_);
    if (SUCCEEDED(hr)) hr = object_.QueryTo(IID_IWebBrowser2, browser_);
    if (SUCCEEDED(hr)) hr = ConnectEvents();
    if (SUCCEEDED(hr)) {
        // Without it the browser would offer no keys; it is not essential.
        object_.QueryTo(IID_IOleInPlaceActiveObject, activeObject_);
        hr = Resize();
    }
    if (FAILED(hr)) Close();
    return hr;
}

// Subscribes the sink to the browser's events. On failure both the point and the cookie go back to
// none, so Close has nothing to unsubscribe.
HRESULT BrowserHost::ConnectEvents() {
    ComPtr<IConnectionPointContainer> points;
    HRESULT hr = object_.QueryTo(IID_IConnectionPointContainer, points);
    if (SUCCEEDED(hr)) hr = points->FindConnectionPoint(DIID_DWebBrowserEvents2, eventPoint_.Put());
    if (SUCCEEDED(hr))
        hr = eventPoint_->Advise(static_cast<IDispatch*>(sink_.Get()), &eventCookie_);
    if (FAILED(hr)) {
        eventPoint_.Reset();
        eventCookie_ = 0;
    }
    return hr;
}

// Each step runs even when an earlier one failed, and the first failure is returned: if SetSilent
// and Navigate both fail, the caller gets SetSilent's code. The settings come first so that they
// are made before the first page loads.
HRESULT BrowserHost::Start(const BrowserStartSettings& settings) {
    if (!IsOpen()) return E_UNEXPECTED;
    HRESULT first = S_OK;
    const auto note = [&first](HRESULT hr) {
        if (SUCCEEDED(first) && FAILED(hr)) first = hr;
    };
    note(SetOffline(settings.offline));
    note(SetSilent(settings.silent));
    note(SetTextSize(settings.textSize));
    note(Navigate(settings.address));
    return first;
}

// Each call on an interface is guarded by a test of its pointer, so this also cleans up after an
// Open that stopped halfway, and may be called again.
void BrowserHost::Close() {
    // Events first, so that nothing reaches the program while the object
    // winds down.
    if (sink_) sink_->Detach();
    if (eventPoint_ && eventCookie_) eventPoint_->Unadvise(eventCookie_);
    eventPoint_.Reset();
    eventCookie_ = 0;
    activeObject_.Reset();
    browser_.Reset();
    // The object leaves its in-place state while the site and the container are still there to
    // answer it.
    if (inPlace_) inPlace_->InPlaceDeactivate();
    inPlace_.Reset();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        // Makes the object let go of the site, so the two do not keep each other alive.
        object_->SetClientSite(nullptr);
    }
    object_.Reset();
    if (site_) site_->Detach();
    site_.Reset();
    sink_.Reset();
    container_ = nullptr;
}

// The host keeps its own copy, so a handler may be set before Open and outlasts Close; an open
// host's sink gets it at once.
void BrowserHost::SetNavigateComplete(NavigateComplete handler) {
    navigateComplete_ = std::move(handler);
    if (sink_) sink_->SetNavigateComplete(navigateComplete_);
}

HRESULT BrowserHost::SetSilent(bool silent) {
    if (!browser_) return E_UNEXPECTED;
    return browser_->put_Silent(ToVariantBool(silent));
}

HRESULT BrowserHost::SetOffline(bool offline) {
    if (!browser_) return E_UNEXPECTED;
    return browser_->put_Offline(ToVariantBool(offline));
}

// On failure the caller's variable keeps its value; GetOffline works alike.
HRESULT BrowserHost::GetSilent(bool& silent) const {
    if (!browser_) return E_UNEXPECTED;
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = browser_->get_Silent(&value);
    if (SUCCEEDED(hr)) silent = value != VARIANT_FALSE;
    return hr;
}

HRESULT BrowserHost::GetOffline(bool& offline) const {
    if (!browser_) return E_UNEXPECTED;
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = browser_->get_Offline(&value);
    if (SUCCEEDED(hr)) offline = value != VARIANT_FALSE;
    return hr;
}

HRESULT BrowserHost::SetTextSize(int size) {
    if (!browser_) return E_UNEXPECTED;
    // Both limits are themselves allowed; a size outside them never reaches the browser.
    if (size < kSmallestTextSize || size > kLargestTextSize) return E_INVALIDARG;
    ScopedVariant zoom = ScopedVariant::Int(size);
    return browser_->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, zoom.Get(), nullptr);
}

HRESULT BrowserHost::Navigate(const std::wstring& address) {
    if (!browser_) return E_UNEXPECTED;
    ScopedVariant url = ScopedVariant::String(address);
    // String leaves the VARIANT empty when allocation fails; navigating with that would hide the
    // lack of memory.
    if (url.Type() != VT_BSTR) return E_OUTOFMEMORY;
    // Empty VARIANTs stand for optional arguments that are left out.
    ScopedVariant flags, target, postData, headers;
    return browser_->Navigate2(url.Get(), flags.Get(), target.Get(), postData.Get(), headers.Get());
}

HRESULT BrowserHost::Refresh() {
    if (!browser_) return E_UNEXPECTED;
    ScopedVariant level = ScopedVariant::Int(REFRESH_NORMAL);
    return browser_->Refresh2(level.Get());
}

// Empty without a browser as well as after a failed call, so the caller cannot tell the two apart.
std::wstring BrowserHost::LocationUrl() const {
    if (!browser_) return {};
    ScopedBstr url;
    if (FAILED(browser_->get_LocationURL(url.Put()))) return {};
    return url.Text();
}

// Fits the browser to the container's current client area. The same rectangle serves as position
// and as clip, so nothing is cut off.
HRESULT BrowserHost::Resize() {
    if (!inPlace_ || !IsWindow(container_)) return E_UNEXPECTED;
    RECT area{};
    GetClientRect(container_, &area);
    return inPlace_->SetObjectRects(&area, &area);
}

// The focus goes to the browser object's own window, not to the container; false means there is
// none yet.
bool BrowserHost::Focus() {
    HWND own = nullptr;
    if (!inPlace_ || FAILED(inPlace_->GetWindow(&own)) || !own) return false;
    SetFocus(own);
    return true;
}

// Offers a key message to the browser before normal dispatch. True means the browser used it up
// and the caller should not dispatch it again; S_FALSE, though a success code, counts as not used.
bool BrowserHost::TranslateAccelerator(MSG* message) {
    if (!message || !activeObject_ || !IsKeyMessage(message->message)) return false;
    // Hold the object: the browser may run code that closes this host.
    const ComPtr<IOleInPlaceActiveObject> object = activeObject_;
    return object->TranslateAccelerator(message) == S_OK;
}

}  // namespace tavelo
