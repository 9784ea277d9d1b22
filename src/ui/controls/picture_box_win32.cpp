// Picture box: paints its picture in one of three display modes over its
// background colour, and holds other controls.
#include <windows.h>

#include <algorithm>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/gdi_win32.h"
#include "ui/runtime.h"

namespace tavelo {

namespace {

constexpr wchar_t kClass[] = L"TaveloPictureBox";

// Keeps its own copy of picture, colour and mode from the definition; Set changes only the last
// two. Painting goes through Paint for both WM_PAINT and WM_PRINTCLIENT, so the box looks the same
// on screen and when a transparent label asks for it as backdrop.
class PictureBox : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        const ControlDef& d = *self.def;
        picture_ = LoadPictureBitmap(d.picture);
        back_ = d.backColour;
        mode_ = d.displayMode;
        // The box is a parent of other controls, so its own painting must leave out the areas they
        // cover; otherwise a repaint would draw over them.
        DWORD style = WS_CLIPCHILDREN;
        DWORD exStyle = 0;
        if (d.border == box_border::kSunken) exStyle |= WS_EX_CLIENTEDGE;
        if (d.border == box_border::kThinLine) style |= WS_BORDER;
        return CreateChildWindow(self, parent, kClass, style, exStyle);
    }

    PropertyValue Get(ControlInstance&, int number) override {
        if (number == prop::kBackColour) return back_;
        if (number == prop::kDisplayMode) return mode_;
        return 0;
    }

    bool Set(ControlInstance& self, int number, const PropertyValue& value) override {
        // Both properties hold integers. A value of another type, or any other property number,
        // returns false and changes nothing.
        const int* v = std::get_if<int>(&value);
        if (!v) return false;
        if (number == prop::kBackColour)
            SetBackColour(self.hwnd, *v);
        else if (number == prop::kDisplayMode)
            SetDisplayMode(self.hwnd, *v);
        else
            return false;
        return true;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        LRESULT result = 0;
        switch (msg) {
            case WM_PAINT: {
                PaintDc dc(hwnd);
                Paint(hwnd, dc.Get());
                return 0;
            }
            // The caller supplies the device context in wp and may have shifted its origin, so
            // Paint draws from 0, 0 in client coordinates and no BeginPaint is involved.
            case WM_PRINTCLIENT:
                Paint(hwnd, reinterpret_cast<HDC>(wp));
                return 0;
            // Reports the background as erased, because Paint fills the client area itself; a
            // separate erase would flicker.
            case WM_ERASEBKGND:
                return 1;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:  // the second press of a pair is a press too
                // A picture box of a window that moves by pressing anywhere
                // moves it and takes no press event itself.
                if (StartMoveByPress(self, lp)) return 0;
                DeliverPress(self, MousePressArgs(wp, lp));
                return 0;
            case WM_MOUSEACTIVATE:
                // A non-zero answer settles the activation; zero falls through to the default
                // handling below.
                if (LRESULT answer = PressActivation(self, hwnd, lp)) return answer;
                break;
            // Controls inside the box notify this window as their parent. A handled notification
            // returns the value left in result; an unhandled one goes on to Next.
            case WM_COMMAND:
            case WM_NOTIFY:
                if (HandleChildNotification(msg, wp, lp, &result)) return result;
                break;
            default:
                break;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    void SetBackColour(HWND hwnd, Colour colour) {
        back_ = colour;
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    void SetDisplayMode(HWND hwnd, int mode) {
        mode_ = mode;
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    void Paint(HWND hwnd, HDC dc) const {
        FillClientArea(hwnd, dc, back_);
        if (!picture_) return;
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The client rectangle starts at 0, 0, so rc.right and rc.bottom below are the width and
        // height of the box.
        SIZE size = BitmapSize(picture_.Get());
        MemoryDc source(dc);
        source.Select(picture_.Get());
        int boxW = rc.right, boxH = rc.bottom;
        if (mode_ == 1) {
            // HALFTONE averages source pixels for a smoother result. It also requires the brush
            // origin to be set again afterwards, hence the next call. Mode 1 fills the box and
            // does not keep the proportions.
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, boxW, boxH, source.Get(), 0, 0, size.cx, size.cy, SRCCOPY);
        } else if (mode_ == 2) {
            // Mode 2 keeps the proportions and never enlarges, because 1.0 is among the
            // candidates. A 400 by 200 picture in a 200 by 150 box gives min(1, 0.5, 0.75) = 0.5,
            // so it is drawn 200 by 100 at 0, 25. A picture smaller than the box keeps its size
            // and is centred.
            double scale = std::min(
                {1.0, static_cast<double>(boxW) / size.cx, static_cast<double>(boxH) / size.cy});
            int w = static_cast<int>(size.cx * scale), h = static_cast<int>(size.cy * scale);
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, (boxW - w) / 2, (boxH - h) / 2, w, h, source.Get(), 0, 0, size.cx,
                       size.cy, SRCCOPY);
        } else {
            // Any mode other than 1 and 2 lands here: original size from the top-left corner, with
            // whatever exceeds the box clipped.
            BitBlt(dc, 0, 0, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
        }
    }

    UniqueBitmap picture_;
    Colour back_ = kSystemDefault;
    int mode_ = 0;
};

}  // namespace

std::unique_ptr<ControlImpl> MakePictureBox() {
    return std::make_unique<PictureBox>();
}
bool RegisterPictureBoxClass() {
    return RegisterControlClass(kClass);
}

}  // namespace tavelo
