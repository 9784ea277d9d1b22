/*
 * Gets a free port by binding a loopback socket to port 0, asking the system which port it chose
 * and closing the socket. Nothing reserves the port afterwards, so it should be used soon.
 */
#include "loopback_port_win32.h"

#include <winsock2.h>

uint16_t UnusedLoopbackPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    // Port 0 (no server can listen there) when the system hands out none.
    const bool bound = s != INVALID_SOCKET &&
                       bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (s != INVALID_SOCKET) closesocket(s);
    if (!bound) address.sin_port = 0;
    WSACleanup();
    return ntohs(address.sin_port);
}
