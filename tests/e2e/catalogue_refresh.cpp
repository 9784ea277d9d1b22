#include "catalogue_refresh.h"

#include "control_finder.h"
#include "user_input.h"

std::wstring RefreshAndAnswer(const RunningProgram& program, DWORD timeoutMs) {
    HWND button = program.ListControl(list_window::kRefreshButton);
    if (!button) return {};
    ClickAt(CentreOf(button));
    // The notice has the message box's default title.
    HWND box = program.WaitForTopLevel(L"信息：", timeoutMs);
    if (!box) return {};
    std::wstring said = MessageText(box);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Gone before the caller looks at the windows again.
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
    return said;
}
