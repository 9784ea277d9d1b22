// Transparent label: paints only its text on whatever lies behind it, and
// takes mouse presses even with an empty text.
#include <windows.h>

#include <vector>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "base/encoding_win32.h"
#include "ui/gdi_win32.h"
#include "ui/runtime.h"

namespace tavelo {

namespace {

constexpr wchar_t kClass[] = L"TaveloLabel";

// Paints the parent and the siblings below the label into dc, in the label's
// coordinates, so the label can draw its text over them.
void PaintBackdrop(HWND label, HDC dc) {
    HWND parent = GetParent(label);
    RECT mine;
    GetWindowRect(label, &mine);
    // Turns the screen rectangle into the parent's client coordinates, the common system in which
    // label and siblings are compared.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
    POINT old;
    // With the label at 7, 2 the origin becomes -7, -2, so the parent's pixel at 7, 2 lands on 0,
    // 0 of the label. The old origin is kept for the end.
    SetViewportOrgEx(dc, -mine.left, -mine.top, &old);
    // The parent lies behind its children, so it is drawn first. SendMessageW returns only when
    // the drawing is done, which keeps the layers in order.
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    std::vector<HWND> below;
    // GW_HWNDNEXT walks down the z-order, so windows above the label are not collected. Hidden
    // siblings and those that do not touch the label are skipped.
    for (HWND s = GetWindow(label, GW_HWNDNEXT); s; s = GetWindow(s, GW_HWNDNEXT)) {
        RECT r, overlap;
        if (!IsWindowVisible(s)) continue;
        GetWindowRect(s, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (IntersectRect(&overlap, &r, &mine)) below.push_back(s);
    }
    // Bottom first, so that the upper siblings paint over the lower ones.
    for (size_t i = below.size(); i-- > 0;) {
        HWND sibling = below[i];
        RECT r;
        GetWindowRect(sibling, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        // Each sibling draws from its own 0, 0. One at 30, 10 under a label at 50, 12 gets the
        // origin -20, -2, so its column 20 appears at the label's left edge.
        SetViewportOrgEx(dc, r.left - mine.left, r.top - mine.top, nullptr);
        SendMessageW(sibling, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
    }
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Builds backdrop and text together on an off-screen canvas and copies the result in one step, so
// the bare backdrop does not flash before the text appears.
class TransparentLabel : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        text_ = self.def->text;
        colour_ = self.def->textColour;
        font_ = CreateFontFrom(self.def->font);
        // WS_EX_TRANSPARENT makes the system paint the siblings beneath before the label receives
        // its own WM_PAINT.
        return CreateChildWindow(self, parent, kClass, 0, WS_EX_TRANSPARENT);
    }

    PropertyValue Get(ControlInstance&, int number) override {
        if (number == prop::kText) return text_;
        return 0;
    }

    bool Set(ControlInstance& self, int number, const PropertyValue& value) override {
        const Text* text = std::get_if<Text>(&value);
        if (!text || number != prop::kText) return false;
        SetText(self.hwnd, *text);
        return true;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            // Each point of the label counts as client area, so presses arrive here, including
            // those between or beside the letters.
            case WM_NCHITTEST:  // NOLINT(bugprone-branch-clone): HTCLIENT and "erased" are both 1
                return HTCLIENT;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT: {
                PaintDc dc(hwnd);
                Paint(hwnd, dc.Get());
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:  // the second press of a pair is a press too
                DeliverPress(self, MousePressArgs(wp, lp));
                return 0;
            case WM_MOUSEACTIVATE:
                if (LRESULT answer = PressActivation(self, hwnd, lp)) return answer;
                break;
            default:
                break;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    void SetText(HWND hwnd, const Text& text) {
        text_ = TextUpToZero(text);
        // No erase is needed: Paint renews the backdrop over the whole client area, so a shorter
        // text leaves nothing of the longer one.
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void Paint(HWND hwnd, HDC target) const {
        RECT rc;
        GetClientRect(hwnd, &rc);
        Canvas canvas(target, rc.right, rc.bottom);
        if (!canvas) return;
        PaintBackdrop(hwnd, canvas.Get());
        if (!text_.empty()) {
            std::wstring wide = GbkToWide(text_);
            // Without this, DrawTextW would fill the area behind the letters with the background
            // colour and hide the backdrop.
            SetBkMode(canvas.Get(), TRANSPARENT);
            SetTextColor(canvas.Get(), ToColorRef(colour_));
            SelectedObject font(canvas.Get(), FontOrDefault(font_));
            // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX draws an ampersand as
            // itself instead of underlining the next letter.
            DrawTextW(canvas.Get(), wide.c_str(), static_cast<int>(wide.size()), &rc,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        BitBlt(target, 0, 0, rc.right, rc.bottom, canvas.Get(), 0, 0, SRCCOPY);
    }

    Text text_;
    Colour colour_ = 0;
    UniqueFont font_;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeTransparentLabel() {
    return std::make_unique<TransparentLabel>();
}
bool RegisterTransparentLabelClass() {
    return RegisterControlClass(kClass);
}

}  // namespace tavelo
