// Edit box: the system edit control. A text written into it reads back byte
// for byte, also when it is not valid GBK, until something else changes the
// control's text: the user (the control's modified flag) or a WM_SETTEXT
// from anyone else, another process included.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/encoding_win32.h"
#include "ui/gdi_win32.h"

namespace {

std::wstring CurrentText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(n > 0 ? n + 1 : 1, L'\0');
    int got = n > 0 ? GetWindowTextW(hwnd, text.data(), n + 1) : 0;
    text.resize(got > 0 ? got : 0);
    return text;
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
        if (d.border == 1) exStyle |= WS_EX_CLIENTEDGE;
        if (d.border == 5) style |= WS_BORDER;
        font_ = CreateFontFrom(d.font);
        HWND hwnd = CreateChildWindow(self, parent, L"EDIT", style, exStyle);
        if (!hwnd) return nullptr;
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOrDefault(font_)), FALSE);
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
        if (!d.multiLine) GrowToFont(hwnd, self.stored.height);
        SetWindowSubclass(hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(&self));
        hwnd_ = hwnd;
        if (d.text[0]) Write(d.text);
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override {
        if (number == 8) return Read();
        return 0;
    }

    void Set(ControlInstance&, int number, const PropertyValue& value) override {
        if (number == 8) Write(std::get<Text>(value));
    }

  private:
    // A single-line box lower than its font needs is made taller.
    void GrowToFont(HWND hwnd, int height) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, FontOrDefault(font_));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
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
        std::wstring wide = GbkToWide(text);
        writing_ = true;
        SetWindowTextW(hwnd_, wide.c_str());
        writing_ = false;
        kept_ = std::move(text);
        hasKept_ = true;
        changedElsewhere_ = false;
    }

    Text Read() const {
        bool userEdited = SendMessageW(hwnd_, EM_GETMODIFY, 0, 0) != 0;
        if (hasKept_ && !changedElsewhere_ && !userEdited) return kept_;
        return WideToGbk(CurrentText(hwnd_));
    }

    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR ref) {
        auto* self = reinterpret_cast<ControlInstance*>(ref);
        switch (msg) {
            case WM_SETTEXT:
                if (auto* box = static_cast<EditBox*>(self->impl.get()); box && !box->writing_)
                    box->changedElsewhere_ = true;
                break;
            case WM_LBUTTONDOWN:
                DeliverEvent(*self->window, self->index, EventKind::LeftButtonPressed,
                             MousePressArgs(wp, lp));
                break;
            case WM_KEYDOWN: {
                EventArgs args;
                args.keyCode = static_cast<int>(wp);
                args.keyState = (GetKeyState(VK_CONTROL) < 0 ? 1 : 0) |
                                (GetKeyState(VK_SHIFT) < 0 ? 2 : 0) |
                                (GetKeyState(VK_MENU) < 0 ? 4 : 0);
                DeliverEvent(*self->window, self->index, EventKind::KeyPressed, args);
                break;
            }
            case WM_NCDESTROY:
                RemoveWindowSubclass(hwnd, SubclassProc, 1);
                break;
            default:
                break;
        }
        return DefSubclassProc(hwnd, msg, wp, lp);
    }

    HWND hwnd_ = nullptr;
    UniqueFont font_;
    Text kept_;
    bool hasKept_ = false;
    bool writing_ = false;
    bool changedElsewhere_ = false;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeEditBox() {
    return std::make_unique<EditBox>();
}
