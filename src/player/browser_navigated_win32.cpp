#include "player/browser_navigated.h"

#include "ui/browser/browser_hooks_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"

void OnBrowserNavigated() {
    if (HWND browser = WindowHandle(forms::MainWindow::超文本浏览框1)) SubclassWindowTree(browser);
}
