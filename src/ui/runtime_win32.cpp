// Loading of windows, the event loop, event delivery and the end of the program.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <array>
#include <atomic>
#include <cstring>

#include "resource_ids.h"
#include "base/encoding_win32.h"
#include "base/log.h"
#include "ui/gdi_win32.h"
#include "ui/runtime.h"
#include "ui/runtime_internal_win32.h"
#include "ui/runtime_services_win32.h"
#include "ui/tab_order_win32.h"
#include "ui/ui_thread_check_win32.h"
#include "ui/ui_thread_seam.h"
#include "ui/window_move_win32.h"

namespace {

constexpr wchar_t kFormClass[] = L"TaveloForm";
constexpr wchar_t kHiddenClass[] = L"TaveloHidden";
constexpr UINT kEndProgramMessage = WM_APP + 1;
constexpr UINT kRunRoutineMessage = WM_APP + 2;
constexpr UINT kActivationMessage = WM_APP + 3;

struct ResolvedBinding {
    int control;
    EventKind event;
    HandlerId handler;
};

struct Runtime {
    HINSTANCE instance = nullptr;
    HandlerTable handlers{};
    std::array<WindowState, kWindowCount> windows;
    std::array<std::vector<ResolvedBinding>, kWindowCount> bindings;
    std::vector<WindowId> loadOrder;  // the windows loaded so far, in loading order
    // User-interface thread only; other threads reach it through the seam.
    HWND hiddenWindow = nullptr;
    // Written once at start, before any other thread of the program runs.
    std::atomic<DWORD> uiThread{0};
    UiThreadSeam seam;  // the end's flag and the post target, for every thread
    void (*exitHook)() = nullptr;
    // The end sequence has begun, and the exit code it ends with: a second
    // request while it runs (a handler of the exit hook, a thread) changes nothing.
    bool endRunning = false;
    int endExitCode = 0;
    bool loopStarted = false;
    int suppressCount = 0;
    bool inActivationHandler = false;
    int moveLoops = 0;          // the system's move or size loops running on this thread
    unsigned movesStarted = 0;  // move or size loops begun so far
    bool oleReady = false;
    Text programDirectory;
    Text programFileName;
    Text serviceHost;
    UniqueIcon bigIcon, smallIcon;
    std::vector<void (*)()> shutdownSteps;
};

Runtime& R() {
    static Runtime runtime;
    return runtime;
}

WindowState* StateFromForm(HWND hwnd) {
    for (WindowState& w : R().windows)
        if (w.hwnd && w.hwnd == hwnd) return &w;
    return nullptr;
}

bool AnyWindowLoaded() {
    for (const WindowState& w : R().windows)
        if (w.loaded) return true;
    return false;
}

void SplitProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t cut = path.find_last_of(L'\\');
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    R().programDirectory = WideToGbk(dir);
    R().programFileName = WideToGbk(cut == std::wstring::npos ? path : path.substr(cut + 1));
    // A failed change of the current directory is ignored.
    if (!dir.empty()) SetCurrentDirectoryW(dir.c_str());
}

// Checks the tables: unique names, containers that are picture boxes, and
// bindings that name existing controls.
bool ReadDefinitions() {
    Runtime& rt = R();
    for (int w = 0; w < kWindowCount; ++w) {
        WindowState& state = rt.windows[w];
        state.id = static_cast<WindowId>(w);
        state.def = &DefinitionOf(state.id);
        const WindowDef& def = *state.def;
        state.stored =
            StoredProps{def.left, def.top, def.width, def.height, 0, def.visible, false, 0};
        state.controls.clear();
        state.controls.resize(def.controls.size());
        for (size_t i = 0; i < def.controls.size(); ++i) {
            const ControlDef& c = def.controls[i];
            for (size_t j = 0; j < i; ++j)
                if (std::strcmp(def.controls[j].name, c.name) == 0) return false;
            if (c.parent) {
                bool found = false;
                for (const ControlDef& p : def.controls)
                    if (std::strcmp(p.name, c.parent) == 0 && p.kind == ControlKind::PictureBox)
                        found = true;
                if (!found) return false;
            }
            ControlInstance& inst = state.controls[i];
            inst.window = &state;
            inst.index = static_cast<int>(i);
            inst.def = &c;
            inst.stored =
                StoredProps{c.left, c.top, c.width, c.height, 0, c.visible, c.disabled, 0};
        }
        rt.bindings[w].clear();
        for (const EventBinding& b : def.events) {
            int control = kWindowItself;
            if (b.control) {
                control = -2;
                for (size_t i = 0; i < def.controls.size(); ++i)
                    if (std::strcmp(def.controls[i].name, b.control) == 0)
                        control = static_cast<int>(i);
                if (control == -2) return false;
            }
            rt.bindings[w].push_back({control, b.event, b.handler});
        }
    }
    return true;
}

void OnWindowDestroyed(WindowState& w) {
    for (ControlInstance& c : w.controls) {
        c.hwnd = nullptr;
        c.impl.reset();
    }
    w.hwnd = nullptr;
    w.loaded = false;
    if (!AnyWindowLoaded() && R().loopStarted && !R().seam.Ending()) PostQuitMessage(0);
}

// A close request: the may-close event has no handler here; then the windows
// a modal window disabled are enabled again, then the window goes.
void CloseRequest(WindowState& w) {
    for (HWND other : w.disabledByModal)
        if (IsWindow(other)) EnableWindow(other, TRUE);
    w.disabledByModal.clear();
    if (w.hwnd) DestroyWindow(w.hwnd);
}

LRESULT FormProcBody(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState* w = reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        w = static_cast<WindowState*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        w->hwnd = hwnd;
    }
    if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    switch (msg) {
        case WM_MOVE:
            DeliverEvent(*w, kWindowItself, EventKind::PositionChanged);
            break;
        case WM_SIZE:
            DeliverEvent(*w, kWindowItself, EventKind::SizeChanged);
            break;
        case WM_ACTIVATE:
            // Delivered once the message that activated the window has been
            // handled: a handler that pumps messages (the docking wait) would
            // otherwise hand a control the release of an activating click
            // before its press, and the click would be lost. Changes while an
            // activation handler runs raise nothing, and one is pending at most.
            if (R().inActivationHandler) break;
            w->pendingActive = LOWORD(wp) != WA_INACTIVE;
            if (!w->activationPending) {
                w->activationPending = true;
                PostMessageW(hwnd, kActivationMessage, 0, 0);
            }
            break;
        case kActivationMessage:
            w->activationPending = false;
            DeliverEvent(*w, kWindowItself,
                         w->pendingActive ? EventKind::Activated : EventKind::Deactivated);
            return 0;
        case WM_LBUTTONDOWN: {
            if (w->def->moveByPressingAnywhere) {
                POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                ClientToScreen(hwnd, &pt);
                StartMoveLoop(hwnd, pt, MoveLoopStart::kAfterThisMessage);
            }
            EventArgs args;
            args.x = static_cast<short>(LOWORD(lp));
            args.y = static_cast<short>(HIWORD(lp));
            DeliverEvent(*w, kWindowItself, EventKind::LeftButtonPressed, args);
            return 0;
        }
        case WM_COMMAND:
        case WM_NOTIFY:
            if (HandleChildNotification(msg, wp, lp, &result)) return result;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (ControlInstance* c = ControlFromHwnd(reinterpret_cast<HWND>(lp))) {
                const ControlDef& d = *c->def;
                if (d.kind == ControlKind::EditBox) {
                    HDC dc = reinterpret_cast<HDC>(wp);
                    SetTextColor(dc, ToColorRef(d.textColour));
                    SetBkColor(dc, ToColorRef(d.backColour));
                    SetDCBrushColor(dc, ToColorRef(d.backColour));
                    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
                }
            }
            break;
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            FillClientArea(hwnd, reinterpret_cast<HDC>(wp), w->def->backColour);
            return msg == WM_ERASEBKGND ? 1 : 0;
        case WM_ENTERSIZEMOVE:
            ++R().moveLoops;
            ++R().movesStarted;
            break;
        case WM_EXITSIZEMOVE:
            if (R().moveLoops > 0) --R().moveLoops;
            break;
        case WM_CLOSE:
            CloseRequest(*w);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            OnWindowDestroyed(*w);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall([&] { return FormProcBody(hwnd, msg, wp, lp); },
                             [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

void RunEndSequence(int exitCode);

bool PostToHiddenWindow(void* hidden, std::unique_ptr<UiRoutine>& routine) {
    if (!PostMessageW(static_cast<HWND>(hidden), kRunRoutineMessage,
                      reinterpret_cast<WPARAM>(routine.get()), 0))
        return false;
    // The message owns it now. One still queued when the hidden window goes
    // at the end is never run and never released: the process ends then.
    static_cast<void>(routine.release());
    return true;
}

void RunPostedRoutine(WPARAM wp) {
    const std::unique_ptr<UiRoutine> routine(reinterpret_cast<UiRoutine*>(wp));
    if (routine && *routine && !R().seam.Ending()) (*routine)();
}

LRESULT CALLBACK HiddenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall(
        [&] {
            if (msg == kEndProgramMessage) RunEndSequence(static_cast<int>(wp));
            if (msg == kRunRoutineMessage) RunPostedRoutine(wp);
            return DefWindowProcW(hwnd, msg, wp, lp);
        },
        [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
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

DWORD FormStyle(const WindowDef& def) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    bool captionBar = def.border != 0 && (def.caption[0] != '\0' || def.controlBox);
    if (captionBar)
        style |= WS_CAPTION;
    else if (def.border != 0)
        style |= WS_DLGFRAME;
    if (def.controlBox) style |= WS_SYSMENU;
    if (def.minimiseBox) style |= WS_MINIMIZEBOX;
    if (def.maximiseBox) style |= WS_MAXIMIZEBOX;
    return style;
}

// Stacks the controls of each parent in definition order, the first on top.
void StackControls(WindowState& w) {
    const WindowDef& def = *w.def;
    for (size_t i = 0; i < w.controls.size(); ++i) {
        const char* parent = def.controls[i].parent;
        HWND above = HWND_TOP;
        for (size_t j = i; j-- > 0;) {
            const char* other = def.controls[j].parent;
            bool same = (!parent && !other) || (parent && other && std::strcmp(parent, other) == 0);
            if (same && w.controls[j].hwnd) {
                above = w.controls[j].hwnd;
                break;
            }
        }
        if (w.controls[i].hwnd)
            SetWindowPos(w.controls[i].hwnd, above, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

bool CreateControls(WindowState& w) {
    for (ControlInstance& c : w.controls) {
        c.impl = MakeControlImpl(c.def->kind);
        if (!c.impl) return false;
        c.hwnd = c.impl->Create(c, w.hwnd);
        if (!c.hwnd) return false;
        if (c.stored.disabled) EnableWindow(c.hwnd, FALSE);
    }
    // Controls that lie on a container move into it, keeping their place.
    for (ControlInstance& c : w.controls) {
        if (!c.def->parent) continue;
        for (ControlInstance& p : w.controls)
            if (std::strcmp(p.def->name, c.def->parent) == 0) {
                SetParent(c.hwnd, p.hwnd);
                SetWindowPos(c.hwnd, nullptr, c.stored.left, c.stored.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    StackControls(w);
    for (ControlInstance& c : w.controls)
        if (c.stored.visible) ShowWindow(c.hwnd, SW_SHOWNA);
    return true;
}

bool PreTranslate(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    // The browser is first offered keys as its own accelerators.
    for (HWND h = msg.hwnd; h; h = GetParent(h)) {
        if (ControlInstance* c = ControlFromHwnd(h)) {
            if (c->impl && c->impl->TranslateAccelerator(&msg)) return true;
            break;
        }
    }
    if (MoveFocusByTab(msg)) return true;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        WindowState* w = StateFromForm(GetAncestor(msg.hwnd, GA_ROOT));
        if (w && w->def->escCloses && !R().seam.Ending()) {
            CloseRequest(*w);
            return true;
        }
    }
    return false;
}

void DispatchOne(MSG& msg) {
    if (PreTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void RunEndSequence(int exitCode) {
    Runtime& rt = R();
    if (rt.endRunning) return;
    rt.endRunning = true;
    rt.endExitCode = exitCode;
    ++rt.suppressCount;
    rt.seam.MarkEnding();
    LogF("end", "sequence begins, exit code %d", exitCode);
    if (void (*hook)() = rt.exitHook) {
        rt.exitHook = nullptr;
        Log("end", "exit hook");
        hook();
    }
    for (WindowState& w : rt.windows)
        for (ControlInstance& c : w.controls)
            if (c.impl) c.impl->Shutdown();
    // Last registered, first run.
    for (size_t i = rt.shutdownSteps.size(); i-- > 0;) rt.shutdownSteps[i]();
    rt.seam.Close();
    if (rt.hiddenWindow) DestroyWindow(rt.hiddenWindow);
    rt.hiddenWindow = nullptr;
    rt.bigIcon.Reset();
    rt.smallIcon.Reset();
    if (rt.oleReady) OleUninitialize();
    LogF("end", "windows and steps closed, process ends with %d", exitCode);
    // Terminated, not exited: the download's threads may be anywhere, and a
    // lock one of them held must not stall the libraries' detach handlers.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
}

}  // namespace

void MoveWindowByCaption(ControlRef window) {
    // As the system's own caption press: the point is not looked at.
    StartMoveLoop(WindowHandle(window), POINT{0, 0}, MoveLoopStart::kNow);
}

HINSTANCE RuntimeInstance() {
    return R().instance;
}

void AddShutdownStep(void (*step)()) {
    R().shutdownSteps.push_back(step);
}

bool PrepareRuntime(const HandlerTable& handlers, std::string_view serviceHost) {
    Runtime& rt = R();
    rt.instance = GetModuleHandleW(nullptr);
    rt.handlers = handlers;
    rt.serviceHost = Text(serviceHost);
    if (!rt.oleReady) rt.oleReady = SUCCEEDED(OleInitialize(nullptr));
    SplitProgramPath();
    rt.uiThread = GetCurrentThreadId();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    rt.bigIcon.Reset(static_cast<HICON>(LoadImageW(rt.instance, MAKEINTRESOURCEW(IDI_TAVELO),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                   GetSystemMetrics(SM_CYICON), 0)));
    rt.smallIcon.Reset(static_cast<HICON>(LoadImageW(rt.instance, MAKEINTRESOURCEW(IDI_TAVELO),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0)));
    static bool registered = false;
    if (!registered) registered = RegisterClasses();
    if (!registered) return false;
    if (!rt.hiddenWindow)
        rt.hiddenWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kHiddenClass, L"", WS_POPUP, 0, 0, 0, 0,
                                          nullptr, nullptr, rt.instance, nullptr);
    if (!rt.hiddenWindow) return false;
    rt.seam.Open(rt.hiddenWindow, PostToHiddenWindow);
    return ReadDefinitions();
}

void SetExitHook(void (*hook)()) {
    R().exitHook = hook;
}

bool ProgramIsEnding() {
    return R().seam.Ending();
}

void RunOnUiThread(UiRoutine routine) {
    R().seam.Post(std::move(routine));
}

const Text& ProgramDirectory() {
    return R().programDirectory;
}
const Text& ProgramFileName() {
    return R().programFileName;
}
const Text& ServiceHost() {
    return R().serviceHost;
}
Text ServiceAddress(std::string_view path) {
    return "http://" + R().serviceHost + Text(path);
}

bool IsLoaded(WindowId window) {
    return R().windows[static_cast<int>(window)].loaded;
}

WindowState& WindowStateOf(WindowId id) {
    return R().windows[static_cast<int>(id)];
}

HWND HiddenWindow() {
    return R().hiddenWindow;
}

DWORD UiThreadId() {
    return R().uiThread.load();
}

namespace {

// Events are held back while it lives: a window and its controls in the
// making raise none.
class EventSuppression {
  public:
    EventSuppression() { ++R().suppressCount; }
    ~EventSuppression() { --R().suppressCount; }
    EventSuppression(const EventSuppression&) = delete;
    EventSuppression& operator=(const EventSuppression&) = delete;
};

// A window loaded again comes back to the front instead.
void BringBack(const WindowState& w) {
    if (IsIconic(w.hwnd))
        ShowWindow(w.hwnd, SW_RESTORE);
    else
        SetActiveWindow(w.hwnd);
}

// Where the window first appears: its designed place, or the middle of the
// primary screen when it is centred.
POINT FirstPlace(const WindowState& w) {
    if (w.def->displayState != display_state::kCentred) return {w.stored.left, w.stored.top};
    return {(GetSystemMetrics(SM_CXSCREEN) - w.stored.width) / 2,
            (GetSystemMetrics(SM_CYSCREEN) - w.stored.height) / 2};
}

// The window itself, not yet visible. A modal window, or one without a
// taskbar button, is a pop-up owned by the hidden window.
HWND CreateForm(WindowState& w, bool modal) {
    Runtime& rt = R();
    const WindowDef& def = *w.def;
    POINT at = FirstPlace(w);
    HWND owner = (modal || !def.showInTaskbar) ? rt.hiddenWindow : nullptr;
    DWORD exStyle = def.alwaysOnTop ? WS_EX_TOPMOST : 0;
    if (!owner) exStyle |= WS_EX_APPWINDOW;
    w.modal = modal;
    w.loaded = true;
    std::wstring caption = GbkToWide(def.caption);
    HWND hwnd = CreateWindowExW(exStyle, kFormClass, caption.c_str(), FormStyle(def), at.x, at.y,
                                w.stored.width, w.stored.height, owner, nullptr, rt.instance, &w);
    if (!hwnd) {
        w.loaded = false;
        w.hwnd = nullptr;
        return nullptr;
    }
    rt.loadOrder.push_back(w.id);
    return hwnd;
}

// The window and its controls, with their events held back; nothing is
// left of either when one cannot be made.
bool CreateFormAndControls(WindowState& w, bool modal) {
    HWND hwnd = nullptr;
    bool controlsMade = false;
    {
        EventSuppression quiet;
        hwnd = CreateForm(w, modal);
        if (!hwnd) return false;
        controlsMade = CreateControls(w);
    }
    if (!controlsMade) DestroyWindow(hwnd);
    return controlsMade;
}

int ShowCommand(int displayState) {
    switch (displayState) {
        case display_state::kMinimised:
            return SW_SHOWMINIMIZED;
        case display_state::kMaximised:
            return SW_SHOWMAXIMIZED;
        default:
            return SW_SHOWNORMAL;
    }
}

// The created event, the place and size events, then the window shows; a
// handler that closes the window ends the steps.
void AnnounceAndShow(WindowState& w) {
    DeliverEvent(w, kWindowItself, EventKind::Created);
    if (!w.loaded) return;
    DeliverEvent(w, kWindowItself, EventKind::PositionChanged);
    if (w.loaded) DeliverEvent(w, kWindowItself, EventKind::SizeChanged);
    if (w.loaded && w.stored.visible) ShowWindow(w.hwnd, ShowCommand(w.def->displayState));
}

// Disables the other top-level windows and dispatches until the modal
// window has gone; a quit request is left for the outer loop.
void RunModal(WindowState& w) {
    for (WindowState& other : R().windows) {
        if (&other == &w || !other.loaded || !other.hwnd) continue;
        if (GetWindow(other.hwnd, GW_OWNER) == nullptr && IsWindowEnabled(other.hwnd)) {
            EnableWindow(other.hwnd, FALSE);
            w.disabledByModal.push_back(other.hwnd);
        }
    }
    MSG msg;
    while (w.loaded) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        DispatchOne(msg);
    }
}

}  // namespace

bool LoadWindow(WindowId id, bool modal) {
    if (!tavelo::CheckOnUiThread("LoadWindow")) return false;
    WindowState& w = WindowStateOf(id);
    if (w.loaded && w.hwnd) {
        BringBack(w);
        return true;
    }
    if (!CreateFormAndControls(w, modal)) return false;
    AnnounceAndShow(w);
    if (modal && w.loaded) RunModal(w);
    return true;
}

void CloseWindow(WindowId id) {
    if (HWND hwnd = R().windows[static_cast<int>(id)].hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

int RunEventLoop() {
    Runtime& rt = R();
    rt.loopStarted = true;
    if (!AnyWindowLoaded()) return 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOne(msg);
    return 0;
}

void PumpWaitingMessages() {
    MSG msg;
    if (R().moveLoops > 0) {
        // Inside the system's move loop (a handler of a move waits), the mouse
        // input is the loop's: taken here, the loop would miss the pointer's
        // moves and the release, and the window would lag or keep following.
        for (UINT low : {0u, static_cast<UINT>(WM_MOUSELAST) + 1}) {
            UINT high = low == 0 ? WM_MOUSEFIRST - 1 : 0xFFFFFFFFu;
            while (PeekMessageW(&msg, nullptr, low, high, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return;
                }
                DispatchOne(msg);
            }
        }
        return;
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchOne(msg);
    }
}

void EndProgram(int exitCode) {
    Runtime& rt = R();
    if (GetCurrentThreadId() != rt.uiThread.load()) {
        const auto hidden = static_cast<HWND>(rt.seam.Target());
        if (!hidden) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
        // A window destroyed meanwhile fails the call at once: the end
        // sequence already runs on the user-interface thread.
        SendMessageW(hidden, kEndProgramMessage, static_cast<WPARAM>(exitCode), 0);
        // The user-interface thread ends the process; this thread waits for it.
        for (;;) Sleep(INFINITE);
    }
    // Called again from inside the end sequence: the caller may not go on, so
    // the end comes now, with the code the sequence was started with.
    if (rt.endRunning) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(rt.endExitCode));
    RunEndSequence(exitCode);
    for (;;) Sleep(INFINITE);
}

void FailStart(const Text& message) {
    std::wstring text = GbkToWide(message);
    MessageBoxW(nullptr, text.c_str(), L"Tavelo", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitProcess(static_cast<UINT>(-1));
}

[[noreturn]] void FailOutOfMemory() noexcept {
    // A second failure while the box is up (its own loop dispatches) ends at once.
    static std::atomic<bool> failing{false};
    if (failing.exchange(true)) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    Log("end", "out of memory");
    if (GetCurrentThreadId() == R().uiThread.load()) {
        ++R().suppressCount;
        R().seam.MarkEnding();
    }
    MessageBoxW(nullptr, L"内存不足，程序无法继续运行。", L"Tavelo",
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    for (;;) Sleep(INFINITE);
}

namespace {

// A handler that throws ends there; the control's own handling goes on.
void RunHandler(HandlerRoutine routine, const EventArgs& args) {
    GuardedCall([&] { routine(args); }, [] {});
}

}  // namespace

void DeliverEvent(WindowState& window, int control, EventKind event, const EventArgs& args) {
    Runtime& rt = R();
    if (rt.suppressCount > 0 || rt.seam.Ending()) return;
    for (const ResolvedBinding& b : rt.bindings[static_cast<int>(window.id)]) {
        if (b.control != control || b.event != event) continue;
        HandlerRoutine routine = rt.handlers[static_cast<size_t>(b.handler)];
        if (!routine) return;
        bool activation = event == EventKind::Activated || event == EventKind::Deactivated;
        if (activation) {
            // No new activation event while an activation handler runs.
            if (rt.inActivationHandler) return;
            rt.inActivationHandler = true;
            RunHandler(routine, args);
            rt.inActivationHandler = false;
        } else {
            RunHandler(routine, args);
        }
        return;
    }
}

ControlInstance* ControlFromHwnd(HWND hwnd) {
    // A search of the few controls: asks the system nothing, and a window
    // that is not ours (the browser's own) is never taken for a control.
    if (!hwnd) return nullptr;
    for (WindowState& w : R().windows)
        for (ControlInstance& c : w.controls)
            if (c.hwnd == hwnd) return &c;
    return nullptr;
}

bool StartMoveByPress(ControlInstance& control, LPARAM pointInControl) {
    WindowState& w = *control.window;
    if (!w.def->moveByPressingAnywhere || !w.hwnd) return false;
    POINT pt{static_cast<short>(LOWORD(pointInControl)),
             static_cast<short>(HIWORD(pointInControl))};
    ClientToScreen(control.hwnd, &pt);
    StartMoveLoop(w.hwnd, pt, MoveLoopStart::kAfterThisMessage);
    return true;
}

LRESULT PressActivation(ControlInstance& control, HWND hwnd, LPARAM lp) {
    const UINT press = HIWORD(lp);
    if (press != WM_LBUTTONDOWN && press != WM_LBUTTONDBLCLK) return 0;
    WindowState& w = *control.window;
    bool bound = false;
    for (const ResolvedBinding& b : R().bindings[static_cast<int>(w.id)])
        if (b.control == control.index && b.event == EventKind::LeftButtonPressed)
            bound = R().handlers[static_cast<size_t>(b.handler)] != nullptr;
    if (!bound) return 0;
    // Its own press, not one that a child of it hands on.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    if (ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE) != hwnd) return 0;
    w.activationOwed = true;
    return MA_NOACTIVATE;
}

void DeliverPress(ControlInstance& control, const EventArgs& args) {
    WindowState& w = *control.window;
    const bool owed = w.activationOwed;
    w.activationOwed = false;
    const unsigned moves = R().movesStarted;
    DeliverEvent(w, control.index, EventKind::LeftButtonPressed, args);
    if (owed && R().movesStarted == moves && w.loaded && w.hwnd && GetForegroundWindow() != w.hwnd)
        SetForegroundWindow(w.hwnd);
}

bool HandleChildNotification(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp) {
        if (ControlInstance* c = ControlFromHwnd(reinterpret_cast<HWND>(lp))) {
            DeliverEvent(*c->window, c->index, EventKind::Clicked);
            *result = 0;
            return true;
        }
    }
    // A tree's double-click is raised by the tree itself (its WM_LBUTTONDBLCLK,
    // wherever it lands): Wine's tree sends NM_DBLCLK only on an item. Its
    // NM_DBLCLK gets 0, so the tree still opens or closes a category.
    return false;
}
