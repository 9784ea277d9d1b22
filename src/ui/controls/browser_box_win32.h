// The browser box's own operations, used by the runtime.
#pragma once

#include "ui/control_instance_win32.h"

namespace tavelo {

class BrowserBoxImpl : public ControlImpl {
  public:
    // Reloads the current page at the normal level.
    virtual void Refresh() = 0;
    virtual IWebBrowser2* Object() const = 0;
};

}  // namespace tavelo
