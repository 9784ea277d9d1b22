#include "player/browser_navigated.h"

#include "player/main_window_roles.h"
#include "ui/browser/browser_hooks_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"

namespace tavelo {

void OnBrowserNavigated() {
    if (HWND browser = WindowHandle(kBrowser)) SubclassWindowTree(browser);
}

}  // namespace tavelo
