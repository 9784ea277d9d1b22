// Transparent label: paints only its text on whatever lies behind it, and
// takes mouse presses even with an empty text.
#include <windows.h>

#include <vector>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/encoding_win32.h"
#include "ui/gdi_win32.h"

namespace {

constexpr wchar_t kClass[] = L"TaveloLabel";

// Paints the parent and the siblings below the label into dc, in the label's
// coordinates, so the label can draw its text over them.
void PaintBackdrop(HWND label, HDC dc) {
    HWND parent = GetParent(label);
    RECT mine;
    GetWindowRect(label, &mine);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
    POINT old;
    SetViewportOrgEx(dc, -mine.left, -mine.top, &old);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    std::vector<HWND> below;
    for (HWND s = GetWindow(label, GW_HWNDNEXT); s; s = GetWindow(s, GW_HWNDNEXT)) {
        RECT r, overlap;
        if (!IsWindowVisible(s)) continue;
        GetWindowRect(s, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (IntersectRect(&overlap, &r, &mine)) below.push_back(s);
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        RECT r;
        GetWindowRect(*it, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        SetViewportOrgEx(dc, r.left - mine.left, r.top - mine.top, nullptr);
        SendMessageW(*it, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    }
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

class TransparentLabel : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        text_ = self.def->text;
        colour_ = self.def->textColour;
        font_ = CreateFontFrom(self.def->font);
        return CreateChildWindow(self, parent, kClass, 0, WS_EX_TRANSPARENT);
    }

    PropertyValue Get(ControlInstance&, int number) override {
        if (number == 8) return text_;
        return 0;
    }

    void Set(ControlInstance& self, int number, const PropertyValue& value) override {
        if (number != 8) return;
        text_ = TextUpToZero(std::get<Text>(value));
        InvalidateRect(self.hwnd, nullptr, FALSE);
    }

    void Paint(HWND hwnd, HDC target) const {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBITMAP canvas = CreateCompatibleBitmap(target, rc.right, rc.bottom);
        {
            MemoryDc dc(target);
            dc.Select(canvas);
            PaintBackdrop(hwnd, dc.Get());
            if (!text_.empty()) {
                std::wstring wide = GbkToWide(text_);
                SetBkMode(dc.Get(), TRANSPARENT);
                SetTextColor(dc.Get(), ToColorRef(colour_));
                HGDIOBJ old = SelectObject(dc.Get(), FontOrDefault(font_));
                DrawTextW(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &rc,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                SelectObject(dc.Get(), old);
            }
            BitBlt(target, 0, 0, rc.right, rc.bottom, dc.Get(), 0, 0, SRCCOPY);
        }
        DeleteObject(canvas);
    }

  private:
    Text text_;
    Colour colour_ = 0;
    UniqueFont font_;
};

LRESULT ProcBody(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    ControlInstance* self = ControlFromHwnd(hwnd);
    auto* label = self ? static_cast<TransparentLabel*>(self->impl.get()) : nullptr;
    switch (msg) {
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (label) label->Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // the second press of a pair is a press too
            if (self)
                DeliverEvent(*self->window, self->index, EventKind::LeftButtonPressed,
                             MousePressArgs(wp, lp));
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall([&] { return ProcBody(hwnd, msg, wp, lp); },
                             [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

}  // namespace

std::unique_ptr<ControlImpl> MakeTransparentLabel() {
    return std::make_unique<TransparentLabel>();
}
bool RegisterTransparentLabelClass() {
    return RegisterControlClass(kClass, Proc);
}
