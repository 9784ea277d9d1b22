// Picture button: normal, hot and pressed pictures, drawn at their own size
// from the top-left corner on black. Pressing captures the mouse; only a
// release over the button clicks it.
#include <windows.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/gdi_win32.h"

namespace tavelo {

namespace {

constexpr wchar_t kClass[] = L"TaveloPictureButton";

// Pressed is shown only while the mouse is captured and the pointer is inside. Dragging out during
// a press shows Normal, though the press is still going on.
enum class ButtonState { Normal, Hot, Pressed };

// The casts to short matter during capture, when the pointer can be left of or above the button: a
// low word of 65531 must read as -5, not as a point far to the right. PtInRect leaves out the
// right and bottom edges.
bool PointInside(HWND hwnd, LPARAM lp) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    return PtInRect(&rc, pt) != 0;
}

// Mouse capture, not state_, records that a press is in progress; state_ only selects the picture.
// This lets the user drag out and back in again before releasing.
class PictureButton : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        const ControlDef& d = *self.def;
        // Icons become bitmaps on white at the button's size, at most 16 pixels.
        int iconSize = std::min(16, std::min(d.width, d.height));
        normal_ = LoadPictureBitmap(d.picture, iconSize);
        hot_ = LoadPictureBitmap(d.hotPicture, iconSize);
        pressed_ = LoadPictureBitmap(d.pressedPicture, iconSize);
        return CreateChildWindow(self, parent, kClass, 0);
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case WM_PAINT: {
                PaintDc dc(hwnd);
                Paint(hwnd, dc.Get());
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;
            case WM_MOUSEMOVE:
                if (GetCapture() == hwnd) {
                    SetState(hwnd,
                             PointInside(hwnd, lp) ? ButtonState::Pressed : ButtonState::Normal);
                } else if (IsWindowEnabled(hwnd)) {
                    SetState(hwnd, ButtonState::Hot);
                    // A TME_LEAVE request is used up by one WM_MOUSELEAVE. The flag avoids asking
                    // again on each move, and stays false if the request failed, so that the next
                    // move retries.
                    if (!tracking_) {
                        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
                        tracking_ = TrackMouseEvent(&tme) != 0;
                    }
                }
                return 0;
            case WM_MOUSELEAVE:
                tracking_ = false;
                // During a press the WM_MOUSEMOVE branch chooses the picture, so leaving does not
                // interfere.
                if (GetCapture() != hwnd) SetState(hwnd, ButtonState::Normal);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // A handler that pumps messages while the press activates the
                // window (the docking wait) can deliver the release first: then
                // the click is complete already, and capturing would leave the
                // button stuck.
                if (GetKeyState(VK_LBUTTON) >= 0) {
                    // GetKeyState is negative while the key is down, so this branch means the
                    // button is already up.
                    SetState(hwnd, ButtonState::Hot);
                    DeliverEvent(*self.window, self.index, EventKind::Clicked);
                    return 0;
                }
                SetCapture(hwnd);
                SetState(hwnd, ButtonState::Pressed);
                return 0;
            case WM_LBUTTONUP: {
                // Capture must be read before ReleaseCapture, which sends WM_CAPTURECHANGED at
                // once. That message turns Pressed into Normal, and the SetState below then sets
                // the final picture.
                bool wasPressed = GetCapture() == hwnd;
                bool inside = PointInside(hwnd, lp);
                if (wasPressed) ReleaseCapture();
                SetState(hwnd, inside ? ButtonState::Hot : ButtonState::Normal);
                // The event goes out last, when capture is released and the state is settled, so a
                // handler that runs for long or opens a window does not find the button half
                // pressed.
                if (wasPressed && inside)
                    DeliverEvent(*self.window, self.index, EventKind::Clicked);
                return 0;
            }
            case WM_CAPTURECHANGED:
                // Also covers capture taken by another window in the middle of a press. The later
                // release then finds no capture here and does not click.
                if (state_ == ButtonState::Pressed) SetState(hwnd, ButtonState::Normal);
                return 0;
            default:
                break;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    void Paint(HWND hwnd, HDC dc) const {
        FillClientArea(hwnd, dc, Rgb(0, 0, 0));
        HBITMAP picture = normal_.Get();
        // A missing hot or pressed picture falls back to the normal one; with no picture to show,
        // the button stays black.
        if (state_ == ButtonState::Hot && hot_) picture = hot_.Get();
        if (state_ == ButtonState::Pressed && pressed_) picture = pressed_.Get();
        if (!picture) return;
        SIZE size = BitmapSize(picture);
        MemoryDc source(dc);
        source.Select(picture);
        BitBlt(dc, 0, 0, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
    }

    void SetState(HWND hwnd, ButtonState state) {
        // Mouse moves arrive in quick succession, mostly with the same state, and need no repaint
        // then.
        if (state_ == state) return;
        state_ = state;
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    UniqueBitmap normal_, hot_, pressed_;
    ButtonState state_ = ButtonState::Normal;
    bool tracking_ = false;
};

}  // namespace

std::unique_ptr<ControlImpl> MakePictureButton() {
    return std::make_unique<PictureButton>();
}
bool RegisterPictureButtonClass() {
    return RegisterControlClass(kClass);
}

}  // namespace tavelo
