// Edit box: the system edit control. A text written into it reads back byte
// for byte, also when it is not valid GBK, until something else changes the
// control's text: the user (the control's modified flag) or a WM_SETTEXT
// from anyone else, another process included.
//
// A box that nobody can see (the stores lie outside their window's client
// area) keeps its text itself and answers WM_SETTEXT, WM_GETTEXT and
// WM_GETTEXTLENGTH from it: Wine's multi-line control lays out every line of
// a text it is given (about 80 µs a line, 1.6 s for the 2 MB link file). The
// text goes into the control the first time the box can be seen or is used
// in any other way than through those three messages.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "base/encoding_win32.h"
#include "ui/gdi_win32.h"

namespace tavelo {

namespace {

std::wstring CurrentText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(n > 0 ? n + 1 : 1, L'\0');
    int got = n > 0 ? GetWindowTextW(hwnd, text.data(), n + 1) : 0;
    text.resize(got > 0 ? got : 0);
    return text;
}

// True when some of the box lies inside its parent's client area and the box
// and its parent are shown (the parent window itself may still be hidden).
bool CanBeSeen(HWND hwnd) {
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) return false;
    HWND parent = GetParent(hwnd);
    if (!parent) return true;
    RECT mine, client, overlap;
    GetWindowRect(hwnd, &mine);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
    GetClientRect(parent, &client);
    return IntersectRect(&overlap, &mine, &client) != FALSE;
}

// Messages a box that keeps its own text can take without its control having
// the text: they neither read nor change it, nor show it.
bool LeavesTextAlone(UINT msg) {
    switch (msg) {
        case WM_NCCREATE:
        case WM_CREATE:
        case WM_DESTROY:
        case WM_NCDESTROY:
        case WM_SETFONT:
        case WM_GETFONT:
        case WM_MOVE:
        case WM_SIZE:
        case WM_NCCALCSIZE:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_SHOWWINDOW:
        case WM_STYLECHANGING:
        case WM_STYLECHANGED:
        case WM_GETMINMAXINFO:
        case WM_CHILDACTIVATE:
        case WM_ENABLE:
        case WM_GETDLGCODE:
        case WM_GETOBJECT:
        case WM_NOTIFYFORMAT:
        case WM_QUERYUISTATE:
        case WM_UPDATEUISTATE:
        case WM_CHANGEUISTATE:
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
        case WM_THEMECHANGED:
        case WM_TIMER:
        case WM_CAPTURECHANGED:
        case WM_KILLFOCUS:
        case WM_NCHITTEST:
        case WM_SETCURSOR:
        case WM_NCPAINT:
        case WM_ERASEBKGND:
        case WM_PAINT:
        case EM_SETLIMITTEXT:
        case EM_GETLIMITTEXT:
        case EM_GETMODIFY:
        case EM_SETMARGINS:
        case EM_GETMARGINS:
        case EM_SETREADONLY:
            return true;
        default:
            return false;
    }
}

class EditBox : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        const ControlDef& d = *self.def;
        DWORD style = ES_LEFT;
        // Multi-line boxes keep their texts' own line breaks but do not wrap at
        // the width: the program's multi-line boxes are stores that are never
        // seen, and wrapping makes the control's cost grow with the square of
        // a long line (100 KB without a break takes minutes under Wine).
        style |= ES_AUTOHSCROLL;
        if (d.multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        DWORD exStyle = 0;
        if (d.border == box_border::kSunken) exStyle |= WS_EX_CLIENTEDGE;
        if (d.border == box_border::kThinLine) style |= WS_BORDER;
        font_ = CreateFontFrom(d.font);
        HWND hwnd = CreateSystemControl(self, parent, L"EDIT", style, exStyle);
        if (!hwnd) return nullptr;
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font_)), FALSE);
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
        if (!d.multiLine) GrowToFont(hwnd, self.stored.height);
        hwnd_ = hwnd;
        if (d.text[0]) Write(d.text);
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override {
        if (number == prop::kText) return Read();
        return 0;
    }

    bool Set(ControlInstance&, int number, const PropertyValue& value) override {
        const Text* text = std::get_if<Text>(&value);
        if (!text || number != prop::kText) return false;
        Write(*text);
        return true;
    }

    bool TextChangedElsewhere() const override {
        if (keepsText_) return changedElsewhere_;
        return changedElsewhere_ || SendMessageW(hwnd_, EM_GETMODIFY, 0, 0) != 0;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        // A store takes no focus, however it is offered: keys typed into it
        // would change its text unseen.
        if (msg == WM_SETFOCUS && !CanBeSeen(hwnd)) {
            SetFocus(GetAncestor(hwnd, GA_ROOT));
            return 0;
        }
        if (keepsText_) {
            LRESULT result = 0;
            if (AnswerFromKept(msg, wp, lp, &result)) return result;
            if (!LeavesTextAlone(msg)) HandOver(self);
        }
        switch (msg) {
            case WM_SETTEXT:
                if (!writing_) changedElsewhere_ = true;
                break;
            case WM_WINDOWPOSCHANGED:
            case WM_SHOWWINDOW:
            case WM_STYLECHANGED:
            case WM_NCPAINT:
            case WM_ERASEBKGND:
            case WM_PAINT:
                // Moved, shown, or asked to paint: once it can be seen, the
                // control shows the text.
                if (keepsText_ && (msg != WM_SHOWWINDOW || wp) && CanBeSeen(hwnd)) {
                    if (msg == WM_SHOWWINDOW) {
                        LRESULT r = Next(self, hwnd, msg, wp, lp);
                        HandOver(self);
                        return r;
                    }
                    HandOver(self);
                }
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // The second press of a pair is a press too.
                DeliverEvent(*self.window, self.index, EventKind::LeftButtonPressed,
                             MousePressArgs(wp, lp));
                break;
            case WM_KEYDOWN: {
                EventArgs args;
                args.keyCode = static_cast<int>(wp);
                args.modifiers = (GetKeyState(VK_CONTROL) < 0 ? 1 : 0) |
                                 (GetKeyState(VK_SHIFT) < 0 ? 2 : 0) |
                                 (GetKeyState(VK_MENU) < 0 ? 4 : 0);
                DeliverEvent(*self.window, self.index, EventKind::KeyPressed, args);
                break;
            }
            default:
                break;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    // A single-line box lower than its font needs is made taller.
    void GrowToFont(HWND hwnd, int height) {
        TEXTMETRICW tm{};
        {
            WindowDc dc(hwnd);
            SelectedObject font(dc.Get(), FontOrDefault(font_));
            GetTextMetricsW(dc.Get(), &tm);
        }
        int needed = tm.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE);
        if (height < needed) {
            RECT rc;
            GetWindowRect(hwnd, &rc);
            SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, needed,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    void Write(const Text& bytes) {
        Text text = TextUpToZero(bytes);
        if (keepsText_) {
            kept_ = std::move(text);
            wide_.clear();
            wideReady_ = false;
        } else {
            std::wstring wide = GbkToWide(text);
            writing_ = true;
            SetWindowTextW(hwnd_, wide.c_str());
            writing_ = false;
            kept_ = std::move(text);
        }
        hasKept_ = true;
        changedElsewhere_ = false;
    }

    Text Read() const {
        if (keepsText_) return kept_;
        bool userEdited = SendMessageW(hwnd_, EM_GETMODIFY, 0, 0) != 0;
        if (hasKept_ && !changedElsewhere_ && !userEdited) return kept_;
        return WideToGbk(CurrentText(hwnd_));
    }

    const std::wstring& Wide() {
        if (!wideReady_) {
            wide_ = GbkToWide(kept_);
            wideReady_ = true;
        }
        return wide_;
    }

    // The text goes into the control; from here on the control keeps it.
    void HandOver(const ControlInstance& self) {
        if (!keepsText_) return;
        keepsText_ = false;
        Wide();
        std::wstring wide = std::move(wide_);
        wide_.clear();
        wideReady_ = false;
        writing_ = true;
        Next(self, hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        writing_ = false;
    }

    // WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH of a box that keeps its text.
    bool AnswerFromKept(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
        switch (msg) {
            case WM_SETTEXT: {
                const auto* text = reinterpret_cast<const wchar_t*>(lp);
                changedElsewhere_ = true;
                kept_ = text ? WideToGbk(text) : Text();
                wide_ = text ? std::wstring(text) : std::wstring();
                wideReady_ = true;
                *result = TRUE;
                return true;
            }
            case WM_GETTEXTLENGTH:
                *result = static_cast<LRESULT>(Wide().size());
                return true;
            case WM_GETTEXT: {
                auto* buffer = reinterpret_cast<wchar_t*>(lp);
                size_t room = static_cast<size_t>(wp);
                if (!buffer || room == 0) {
                    *result = 0;
                    return true;
                }
                const std::wstring& wide = Wide();
                size_t n = std::min(wide.size(), room - 1);
                std::memcpy(buffer, wide.data(), n * sizeof(wchar_t));
                buffer[n] = L'\0';
                *result = static_cast<LRESULT>(n);
                return true;
            }
            default:
                return false;
        }
    }

    HWND hwnd_ = nullptr;
    UniqueFont font_;
    Text kept_;
    std::wstring wide_;  // kept_ as the control would hold it, made when asked for
    bool wideReady_ = false;
    bool keepsText_ = true;  // the control itself has not been given the text yet
    bool hasKept_ = false;
    bool writing_ = false;
    bool changedElsewhere_ = false;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeEditBox() {
    return std::make_unique<EditBox>();
}

}  // namespace tavelo
