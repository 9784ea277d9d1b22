// A TaskParam that owns copies of its texts, for the program's updateTask.
#pragma once

#include <string>

#include "download/task_param.h"

struct TaskSettings {
    TaskParam numbers{};  // its text pointers are ignored; View() supplies them
    std::string address;
    std::string localPath;
    std::string userName;
    std::string password;
    std::string ftpUploadName;
    std::string binaryExtensions;
    std::string proxy;
    std::string referer;

    // The record with its texts pointing into this object; valid while it lives
    // unchanged.
    TaskParam View() const;
};

// The defaults the program gives updateTask at start-up.
void SetTaskDefaults(TaskSettings& settings);

// The anonymous FTP password used when the record's password is empty.
const char* AnonymousPassword();
