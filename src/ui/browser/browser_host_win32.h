// The browser box: the system's web-browser object, in place in a plain child
// window (the container) that someone else owns, filling its client area.
// The thread must have called OleInitialize.
#pragma once

#include <exdisp.h>
#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include <functional>
#include <string>

#include "ui/browser/browser_event_sink_win32.h"
#include "ui/browser/browser_site_win32.h"
#include "base/com_ptr_win32.h"

namespace tavelo {

// How a browser box starts: modes and text size first, then the first page.
struct BrowserStartSettings {
    bool offline = false;
    bool silent = true;
    int textSize = 2;
    std::wstring address;
};

class BrowserHost {
  public:
    using NavigateComplete = BrowserEventSink::NavigateComplete;

    static constexpr int kSmallestTextSize = 0;
    static constexpr int kLargestTextSize = 4;

    BrowserHost() = default;
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;
    ~BrowserHost() { Close(); }

    // Creates the browser object in place in the container.
    HRESULT Open(HWND container);
    // Sets offline and silent mode, applies the text size, then navigates to
    // the address. Every step is carried out; the result is the first failure.
    HRESULT Start(const BrowserStartSettings& settings);
    // Disconnects the events, deactivates and closes the object. Safe to call
    // twice, and after the container has been destroyed.
    void Close();

    bool IsOpen() const { return static_cast<bool>(browser_); }
    HWND Container() const { return container_; }

    // Called on the user-interface thread, for the page and for each frame.
    void SetNavigateComplete(NavigateComplete handler);

    HRESULT SetSilent(bool silent);
    HRESULT SetOffline(bool offline);
    HRESULT GetSilent(bool& silent) const;
    HRESULT GetOffline(bool& offline) const;
    // 0 smallest .. 4 largest, applied as the browser's zoom command.
    HRESULT SetTextSize(int size);

    // A plain navigation: no flags, target frame, post data or headers.
    HRESULT Navigate(const std::wstring& address);
    // Reloads the current page at the normal level.
    HRESULT Refresh();
    // Empty while nothing is open or the browser knows no address.
    std::wstring LocationUrl() const;

    // Fits the browser to the container's client area again.
    HRESULT Resize();

    // Puts the keyboard focus into the browser's own window; false while
    // nothing is open or the browser has no window.
    bool Focus();

    // Offers a key message to the browser as its own accelerator; true when
    // the browser took it. Other messages are not offered.
    bool TranslateAccelerator(MSG* message);

    // The object itself, borrowed; null while nothing is open.
    IWebBrowser2* WebBrowser() const { return browser_.Get(); }

  private:
    HRESULT ConnectEvents();

    HWND container_ = nullptr;
    ComPtr<BrowserSite> site_;
    ComPtr<BrowserEventSink> sink_;
    ComPtr<IOleObject> object_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IOleInPlaceActiveObject> activeObject_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IConnectionPoint> eventPoint_;
    DWORD eventCookie_ = 0;
    NavigateComplete navigateComplete_;
};

}  // namespace tavelo
