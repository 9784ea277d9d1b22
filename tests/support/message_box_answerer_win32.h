// Answers the message boxes of this process from a thread of its own, the
// way a user would, and remembers what they said.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MessageBoxAnswerer {
  public:
    // button: the control id to press, e.g. IDOK, IDYES or IDNO; process:
    // whose boxes to answer, this one by default.
    explicit MessageBoxAnswerer(int button, DWORD process = GetCurrentProcessId());
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    // The texts of the boxes answered so far.
    std::vector<std::wstring> Texts() const;

  private:
    void Run();
    void Answer(HWND box);

    int button_;
    DWORD process_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::wstring> texts_;
    std::vector<HWND> answered_;
    std::thread thread_;
};
