// Real windows for the browser tests: a top-level window with a plain child
// container, and a message pump to wait with.
#pragma once

#include <windows.h>

#include <functional>

namespace tavelo::test {

class TestWindows {
  public:
    TestWindows(int width, int height);
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;
    ~TestWindows();

    HWND Top() const { return top_; }
    HWND Container() const { return container_; }
    // Destroys both windows now (the destructor then does nothing).
    void Destroy();

  private:
    HWND top_ = nullptr;
    HWND container_ = nullptr;
};

// Dispatches messages until the condition holds or the time is up; returns
// whether it held.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);
void PumpFor(DWORD ms);

}  // namespace tavelo::test
