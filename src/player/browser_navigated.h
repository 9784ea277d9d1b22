// The browser has shown a page: its new windows are hooked against the
// right-button menu.
#pragma once

namespace tavelo {

void OnBrowserNavigated();

}  // namespace tavelo
