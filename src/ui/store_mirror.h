// A text that its subsystem keeps as a value, mirrored into a store (a hidden
// edit box) for whoever reads it from outside. What another process, or the
// user in a store made visible, writes into the store is taken into the value
// when it is next read: the store stays readable and writable from outside.
#pragma once

#include "text/text.h"
#include "ui/window_definition.h"

namespace tavelo {

class StoreMirror {
  public:
    explicit StoreMirror(ControlRef store) : store_(store) {}

    // The value, and the store's text while its window is loaded.
    void Set(Text text);
    // The value, or what was written into the store from elsewhere since.
    const Text& Get();

  private:
    ControlRef store_;
    Text value_;
};

}  // namespace tavelo
