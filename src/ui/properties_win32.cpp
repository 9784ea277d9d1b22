// Properties by number, and the named accessors the handlers use.
#include <windows.h>

#include "ui/controls/browser_box_win32.h"
#include "ui/controls/tree_box_win32.h"
#include "base/encoding_win32.h"
#include "ui/properties.h"
#include "ui/runtime.h"
#include "ui/control_instance_win32.h"
#include "ui/runtime_services_win32.h"
#include "ui/window_move_win32.h"

namespace tavelo {

namespace {

// The live place of a window (screen) or control (its parent's client area).
RECT LiveRect(HWND hwnd, bool topLevel) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // Both corners of the rectangle are converted in one call, as two points.
    if (!topLevel) MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Place, visibility and enabling are read from the system window, because the user or the system
// can change them without passing through SetProperty.
int CommonLive(HWND hwnd, bool topLevel, const StoredProps& stored, int number) {
    RECT rc = LiveRect(hwnd, topLevel);
    switch (number) {
        case prop::kLeft:
            return rc.left;
        case prop::kTop:
            return rc.top;
        case prop::kWidth:
            return rc.right - rc.left;
        case prop::kHeight:
            return rc.bottom - rc.top;
        case prop::kVisible:
            // Tests the window's own style bit. IsWindowVisible would also ask the parents and
            // report a shown control inside a hidden picture box as hidden.
            return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
        case prop::kDisabled:
            return IsWindowEnabled(hwnd) ? 0 : 1;
        default:  // the tag and the mouse pointer live only in the store
            return stored[number];
    }
}

// Flags are stored as 0 or 1, so writing 5 to visible reads back as 1 from the store, just as it
// does from a live window.
void StoreCommon(StoredProps& s, int number, int v) {
    bool flag = number == prop::kVisible || number == prop::kDisabled;
    s[number] = flag ? (v != 0 ? 1 : 0) : v;
}

void SetCommonLive(HWND hwnd, bool topLevel, int number, int v) {
    // SetWindowPos takes coordinates and sizes in pairs, so the half that is not being written is
    // filled in from the current rectangle.
    RECT rc = LiveRect(hwnd, topLevel);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    switch (number) {
        case prop::kLeft:
            SetWindowPos(hwnd, nullptr, v, rc.top, 0, 0, flags | SWP_NOSIZE);
            break;
        case prop::kTop:
            SetWindowPos(hwnd, nullptr, rc.left, v, 0, 0, flags | SWP_NOSIZE);
            break;
        case prop::kWidth:
            SetWindowPos(hwnd, nullptr, 0, 0, v, rc.bottom - rc.top, flags | SWP_NOMOVE);
            break;
        case prop::kHeight:
            SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, v, flags | SWP_NOMOVE);
            break;
        case prop::kVisible:
            // A top-level window is shown and activated; a control is shown without activation.
            ShowWindow(hwnd, v ? (topLevel ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
            break;
        case prop::kDisabled:
            EnableWindow(hwnd, v ? FALSE : TRUE);
            break;
        // The tag and the mouse pointer have nothing to set here; StoreCommon has already kept
        // them.
        default:
            break;
    }
}

// Never answers kCentred: centring is an action, and a centred window reads back as normal.
int DisplayState(HWND hwnd) {
    if (IsIconic(hwnd)) return display_state::kMinimised;
    if (IsZoomed(hwnd)) return display_state::kMaximised;
    return display_state::kNormal;
}

// Uses the full size of the primary screen, taskbar included. A window 1003 wide on a screen 1920
// wide gets left (1920 - 1003) / 2 = 458.
void Centre(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    if (left != rc.left || top != rc.top)
        SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Writing the display state acts only while the window is visible.
void WriteDisplayState(HWND hwnd, int state) {
    if (!IsWindowVisible(hwnd)) return;
    switch (state) {
        case display_state::kNormal:
            if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
            break;
        case display_state::kCentred:
            // Restoring comes first, so that Centre measures the normal size and not the minimised
            // or maximised one.
            if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
            Centre(hwnd);
            break;
        case display_state::kMinimised:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case display_state::kMaximised:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        default:
            break;
    }
}

// The one gate to a live control: null for an unloaded window, for an index out of range
// (kWindowItself included) and for a control without a system window or implementation. The
// pointer is borrowed from the window's state.
ControlInstance* LiveControl(ControlRef ref) {
    WindowState& w = WindowStateOf(ref.window);
    if (!w.loaded || ref.control < 0 || ref.control >= static_cast<int>(w.controls.size()))
        return nullptr;
    ControlInstance& c = w.controls[ref.control];
    return c.hwnd && c.impl ? &c : nullptr;
}

// The kind check is what makes the static_cast valid, since the implementation is held by a base
// pointer.
TreeBoxImpl* LiveTree(ControlRef ref) {
    ControlInstance* c = LiveControl(ref);
    return c && c->def->kind == ControlKind::TreeBox ? static_cast<TreeBoxImpl*>(c->impl.get())
                                                     : nullptr;
}

}  // namespace

// Reads in three stages: numbers 0 to 7 come from the live window or the store, higher numbers of
// an unloaded window give an empty value, and the rest go to the window's own branch or the
// control's implementation.
PropertyValue GetProperty(ControlRef ref, int number) {
    WindowState& w = WindowStateOf(ref.window);
    bool itself = ref.control == kWindowItself;
    if (!itself && (ref.control < 0 || ref.control >= static_cast<int>(w.controls.size())))
        return 0;
    StoredProps& stored = itself ? w.stored : w.controls[ref.control].stored;
    HWND hwnd = itself ? w.hwnd : w.controls[ref.control].hwnd;
    bool live = w.loaded && hwnd;
    if (number >= prop::kLeft && number <= prop::kMousePointer)
        return live ? CommonLive(hwnd, itself, stored, number) : stored[number];
    // Number 8 is shared by text, caption and timer interval, so all three read as the empty text
    // here; GetIntProperty turns that into 0 for the interval.
    if (!live) return number == prop::kText ? PropertyValue(Text()) : PropertyValue(0);
    if (itself) {
        if (number == prop::kCaption) {
            // Holds 511 characters and the terminator; a longer caption is cut.
            wchar_t caption[512] = {};
            GetWindowTextW(hwnd, caption, 512);
            return WideToGbk(caption);
        }
        if (number == prop::kDisplayState) return DisplayState(hwnd);
        if (number == prop::kAlwaysOnTop)
            return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0;
        return 0;
    }
    ControlInstance& c = w.controls[ref.control];
    return c.impl->Get(c, number);
}

namespace {

// Both the number and the value's type must fit. False means nothing was written, and SetProperty
// then logs the refusal.
bool SetWindowProperty(HWND hwnd, int number, const PropertyValue& value) {
    const Text* t = std::get_if<Text>(&value);
    const int* v = std::get_if<int>(&value);
    if (number == prop::kCaption && t)
        SetWindowTextW(hwnd, GbkToWide(*t).c_str());
    else if (number == prop::kDisplayState && v)
        WriteDisplayState(hwnd, *v);
    else if (number == prop::kAlwaysOnTop && v)
        SetWindowPos(hwnd, *v ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        return false;
    return true;
}

bool RefusedWrite(ControlRef ref, int number, const PropertyValue& value) {
    LogF("property", "write left out: window %d control %d has no property %d taking %s",
         static_cast<int>(ref.window.index), ref.control, number,
         std::holds_alternative<Text>(value) ? "a text" : "a number");
    return false;
}

}  // namespace

bool SetProperty(ControlRef ref, int number, const PropertyValue& value) {
    WindowState& w = WindowStateOf(ref.window);
    bool itself = ref.control == kWindowItself;
    if (!itself && (ref.control < 0 || ref.control >= static_cast<int>(w.controls.size())))
        return RefusedWrite(ref, number, value);
    HWND hwnd = itself ? w.hwnd : w.controls[ref.control].hwnd;
    bool live = w.loaded && hwnd;
    if (number >= prop::kLeft && number <= prop::kMousePointer) {
        const int* v = std::get_if<int>(&value);
        if (!v) return RefusedWrite(ref, number, value);
        // The store is written even when the window is live, so the value is still there for reads
        // once the window is no longer loaded.
        StoreCommon(itself ? w.stored : w.controls[ref.control].stored, number, *v);
        if (live) SetCommonLive(hwnd, itself, number, *v);
        return true;
    }
    // Kind properties exist only while the window is loaded: a write to a
    // closed window is left out, as it should be.
    if (!live) return true;
    // RefusedWrite runs only when the write itself returned false.
    if (itself) return SetWindowProperty(hwnd, number, value) || RefusedWrite(ref, number, value);
    ControlInstance& c = w.controls[ref.control];
    return c.impl->Set(c, number, value) || RefusedWrite(ref, number, value);
}

// A property that holds a text gives 0, so an int result does not show whether the number was
// right for this control.
int GetIntProperty(ControlRef ref, int number) {
    PropertyValue v = GetProperty(ref, number);
    const int* i = std::get_if<int>(&v);
    return i ? *i : 0;
}

Text GetText(ControlRef ref) {
    PropertyValue v = GetProperty(ref, prop::kText);
    // The pointer is not const, so the text can be moved out of the local variant instead of
    // copied.
    Text* t = std::get_if<Text>(&v);
    return t ? std::move(*t) : Text();
}

// The result of SetProperty is dropped here and in the setters below; a refused write shows only
// in the log.
void SetText(ControlRef ref, const Text& text) {
    SetProperty(ref, prop::kText, text);
}
bool GetVisible(ControlRef ref) {
    return GetIntProperty(ref, prop::kVisible) != 0;
}
void SetVisible(ControlRef ref, bool visible) {
    SetProperty(ref, prop::kVisible, visible ? 1 : 0);
}
int GetLeft(ControlRef ref) {
    return GetIntProperty(ref, prop::kLeft);
}
int GetTop(ControlRef ref) {
    return GetIntProperty(ref, prop::kTop);
}
int GetWidth(ControlRef ref) {
    return GetIntProperty(ref, prop::kWidth);
}
void SetLeft(ControlRef ref, int left) {
    SetProperty(ref, prop::kLeft, left);
}
void SetTop(ControlRef ref, int top) {
    SetProperty(ref, prop::kTop, top);
}
// window must be a Self reference. With a control's reference, number 18 would go to that
// control's implementation instead.
void SetDisplayState(ControlRef window, int state) {
    SetProperty(window, prop::kDisplayState, state);
}
void SetAlwaysOnTop(ControlRef window, bool onTop) {
    SetProperty(window, prop::kAlwaysOnTop, onTop ? 1 : 0);
}

void MoveWindowByCaption(ControlRef window) {
    // As the system's own caption press: the point is not looked at.
    StartMoveLoop(WindowHandle(window), POINT{0, 0}, MoveLoopStart::kNow);
}

// Does nothing while the window or control is not loaded.
void SetFocusTo(ControlRef ref) {
    if (HWND hwnd = WindowHandle(ref)) SetFocus(hwnd);
}

HWND WindowHandle(ControlRef ref) {
    WindowState& w = WindowStateOf(ref.window);
    if (!w.loaded) return nullptr;
    // The window needs its own branch, because LiveControl rejects the index -1.
    if (ref.control == kWindowItself) return w.hwnd;
    ControlInstance* c = LiveControl(ref);
    return c ? c->hwnd : nullptr;
}

// This and the tree functions below do nothing, or return a neutral value, when the reference is
// not a live tree box.
void TreeClear(ControlRef tree) {
    if (TreeBoxImpl* t = LiveTree(tree)) t->Clear();
}
// -1 means that no live tree was found. It must not be used as an item index.
int TreeAddItem(ControlRef tree, int parentIndex, const Text& text) {
    TreeBoxImpl* t = LiveTree(tree);
    return t ? t->AddItem(parentIndex, text) : -1;
}
int TreeAddTopLevel(ControlRef tree, const Text& text) {
    TreeBoxImpl* t = LiveTree(tree);
    return t ? t->AddTopLevel(text) : -1;
}
void TreeExpand(ControlRef tree, int index) {
    if (TreeBoxImpl* t = LiveTree(tree)) t->Expand(index);
}
int TreeCount(ControlRef tree) {
    TreeBoxImpl* t = LiveTree(tree);
    return t ? t->Count() : 0;
}
Text TreeItemText(ControlRef tree, int index) {
    TreeBoxImpl* t = LiveTree(tree);
    return t ? t->ItemText(index) : Text();
}
// -1 also stands for a tree that is not loaded, so test for it before asking for the item's text.
int TreeSelection(ControlRef tree) {
    TreeBoxImpl* t = LiveTree(tree);
    return t ? t->Selection() : -1;
}
void TreeSelect(ControlRef tree, int index) {
    if (TreeBoxImpl* t = LiveTree(tree)) t->Select(index);
}
// Each call needs its TreeEndUpdate on every path out of the filling code, or the tree stays
// without redrawing.
void TreeBeginUpdate(ControlRef tree) {
    if (TreeBoxImpl* t = LiveTree(tree)) t->BeginUpdate();
}
void TreeEndUpdate(ControlRef tree) {
    if (TreeBoxImpl* t = LiveTree(tree)) t->EndUpdate();
}

IWebBrowser2* BrowserObject(ControlRef browser) {
    ControlInstance* c = LiveControl(browser);
    // The kind is checked before the cast, as in LiveTree; another kind of control gives null.
    if (!c || c->def->kind != ControlKind::BrowserBox) return nullptr;
    return static_cast<BrowserBoxImpl*>(c->impl.get())->Object();
}

void BrowserRefresh(ControlRef browser) {
    ControlInstance* c = LiveControl(browser);
    if (c && c->def->kind == ControlKind::BrowserBox)
        static_cast<BrowserBoxImpl*>(c->impl.get())->Refresh();
}

}  // namespace tavelo
