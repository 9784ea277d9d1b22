/*
 * Fills a settings object with defaults and lends it out as a plain parameter record whose texts
 * point into the object's own strings.
 */
#include "download/task_settings.h"

TaskParam TaskSettings::View() const {
    // Numbers and callbacks come over in this copy; every text pointer is then replaced, so an
    // unset text is an empty string and not null.
    TaskParam view = numbers;
    view.address = address.c_str();
    view.localPath = localPath.c_str();
    view.userName = userName.c_str();
    view.password = password.c_str();
    view.ftpUploadName = ftpUploadName.c_str();
    view.binaryExtensions = binaryExtensions.c_str();
    view.proxy = proxy.c_str();
    view.referer = referer.c_str();
    return view;
}

const char* AnonymousPassword() {
    return TAVELO_FTP_PASSWORD;
}

void SetTaskDefaults(TaskSettings& settings) {
    // Everything is reset first, so texts not assigned below end up empty, whatever they held
    // before.
    settings = TaskSettings{};
    TaskParam& n = settings.numbers;
    n.mode = 1;
    settings.userName = "anonymous";
    settings.password = AnonymousPassword();
    n.connections = 1;
    n.speedLimit = 0;
    n.connectTimeout = 20000;
    n.sendTimeout = 20000;
    n.receiveTimeout = 20000;
    n.stopWait = 1000;
    n.receiveBlock = 20480;
    n.sendBlock = 1024;
    n.logCallback = nullptr;
    n.eventCallback = nullptr;
    n.ftpTransferType = 1;
    settings.binaryExtensions = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
}
