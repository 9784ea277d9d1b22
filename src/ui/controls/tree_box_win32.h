// The tree box's own operations, used by the runtime's tree functions.
#pragma once

#include "ui/control_instance_win32.h"

namespace tavelo {

class TreeBoxImpl : public ControlImpl {
  public:
    virtual void Clear() = 0;
    virtual int AddItem(int parentIndex, const Text& text) = 0;
    virtual int AddTopLevel(const Text& text) = 0;
    virtual void Expand(int index) = 0;
    virtual int Count() const = 0;
    virtual Text ItemText(int index) const = 0;
    virtual int Selection() const = 0;
    virtual void Select(int index) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

}  // namespace tavelo
