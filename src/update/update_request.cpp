#include "update/update_request.h"

#include "update/update_texts.h"

namespace tavelo {

DownloadRequest UpdateRequest(std::string_view host, std::string_view programDirectory) {
    DownloadRequest request;
    request.address = UpdateAddress(host);
    request.localPath = UpdateLocalPath(programDirectory);
    request.connections = 5;
    request.connectTimeoutMs = 5000;
    request.sendTimeoutMs = 5000;
    request.receiveTimeoutMs = 10000;
    request.stopWaitMs = 1000;
    request.receiveBlock = 10240;
    return request;
}

}  // namespace tavelo
