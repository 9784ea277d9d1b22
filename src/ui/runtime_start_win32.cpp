// The runtime's start: COM, the common controls, the program's paths, the
// window classes, the hidden window, and the definitions it is handed.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/encoding_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/runtime_state_win32.h"

namespace tavelo {

namespace {

HICON LoadProgramIcon(HINSTANCE instance, int resource, int sizeMetric) {
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, 0));
}

bool RegisterClasses() {
    Runtime& rt = R();
    WNDCLASSEXW form{sizeof(form)};
    form.lpfnWndProc = FormProc;
    form.hInstance = rt.instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = rt.bigIcon.Get();
    form.hIconSm = rt.smallIcon.Get();
    form.lpszClassName = kFormClass;
    WNDCLASSEXW hidden{sizeof(hidden)};
    hidden.lpfnWndProc = HiddenProc;
    hidden.hInstance = rt.instance;
    hidden.lpszClassName = kHiddenClass;
    return RegisterClassExW(&form) && RegisterClassExW(&hidden) && RegisterControlClasses();
}

}  // namespace

bool PrepareRuntime(const RuntimeSetup& setup) {
    Runtime& rt = R();
    rt.instance = GetModuleHandleW(nullptr);
    rt.handlers.assign(setup.handlers.begin(), setup.handlers.end());
    rt.pageBase = setup.pageBase;
    rt.title = GbkToWide(setup.title);
    if (!rt.oleReady) rt.oleReady = SUCCEEDED(OleInitialize(nullptr));
    ReadProgramPaths();
    rt.uiThread = GetCurrentThreadId();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    static bool registered = false;
    if (!registered) {
        // The classes keep the icons: loaded once, with the classes.
        rt.bigIcon.Reset(LoadProgramIcon(rt.instance, setup.iconResource, SM_CXICON));
        rt.smallIcon.Reset(LoadProgramIcon(rt.instance, setup.iconResource, SM_CXSMICON));
        registered = RegisterClasses();
    }
    if (!registered) return false;
    if (!rt.hiddenWindow)
        rt.hiddenWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kHiddenClass, L"", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, rt.instance, nullptr);
    if (!rt.hiddenWindow) return false;
    rt.seam.Open(rt.hiddenWindow, PostToHiddenWindow);
    return ReadDefinitions(setup.windows);
}

}  // namespace tavelo
