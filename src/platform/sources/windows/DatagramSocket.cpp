/*
 * Provides the Winsock versions of the datagram socket calls: starting Winsock, opening a
 * non-blocking, non-inherited IPv4 UDP socket, binding, and receiving with errors sorted into
 * outcomes. DatagramWait ties the socket's readability and a wake request to two Winsock events. A
 * receiving thread can block on both and be woken from another thread.
 */
#include "platform/sources/DatagramSocket.h"

#include "platform/system/windows/SystemMessage.h"

bool StartSockets(std::string& reason) {
    // Winsock is started once for the process and left running until it ends.
    static int started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0)
        reason = "cannot start Winsock: " + SystemMessage(static_cast<DWORD>(started));
    return started == 0;
}

intptr_t OpenDatagramSocket() {
    const SOCKET s =
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // The socket is non-blocking, so ReceiveDatagram returns NoneWaiting instead of waiting when
    // nothing is queued.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    return static_cast<intptr_t>(s);
}

void CloseDatagramSocket(intptr_t socket) {
    ::closesocket(static_cast<SOCKET>(socket));
}

// Reads the last Winsock error, so it must be called right after the call that failed.
std::string SocketError(const char* what) {
    return std::string(what) + ": " + SystemMessage(static_cast<DWORD>(::WSAGetLastError()));
}

std::string ResolveErrorText(int error) {
    return SystemMessage(static_cast<DWORD>(error));
}

bool SetSocketOption(intptr_t socket, int level, int name, const void* value, int size) {
    return ::setsockopt(static_cast<SOCKET>(socket), level, name,
                        static_cast<const char*>(value), size) == 0;
}

bool BindSocket(intptr_t socket, const sockaddr_in& local) {
    return ::bind(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&local),
                  sizeof local) == 0;
}

uint16_t BoundPort(intptr_t socket) {
    sockaddr_in local{};
    int length = sizeof local;
    if (::getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&local),
                      &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// `size` is set only for Received::Datagram.
Received ReceiveDatagram(intptr_t socket, uint8_t* buffer, size_t capacity, size_t& size) {
    const int n = ::recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(buffer),
                         static_cast<int>(capacity), 0);
    if (n != SOCKET_ERROR) {
        size = static_cast<size_t>(n);
        return Received::Datagram;
    }
    switch (::WSAGetLastError()) {
        case WSAEWOULDBLOCK:
            return Received::NoneWaiting;
        // A datagram larger than the buffer, or an ICMP port-unreachable report of an earlier
        // send, says nothing about this socket's stream.
        case WSAEMSGSIZE:
        case WSAECONNRESET:
            return Received::Skipped;
        default:
            return Received::Failed;
    }
}

// WSACreateEvent makes manual-reset events, so each stays set until it is reset. `selected`
// records whether the socket's reads are tied to `readable`.
struct DatagramWait::Handles {
    WSAEVENT readable = ::WSACreateEvent();
    WSAEVENT wake = ::WSACreateEvent();
    bool selected = false;
};

DatagramWait::DatagramWait(intptr_t socket) : handles(std::make_unique<Handles>()) {
    if (handles->readable != WSA_INVALID_EVENT && handles->wake != WSA_INVALID_EVENT)
        handles->selected =
            ::WSAEventSelect(static_cast<SOCKET>(socket), handles->readable, FD_READ) == 0;
}

DatagramWait::~DatagramWait() {
    for (WSAEVENT event : {handles->readable, handles->wake}) {
        if (event != WSA_INVALID_EVENT)
            ::WSACloseEvent(event);
    }
}

bool DatagramWait::Ready() const {
    return handles->selected;
}

DatagramWait::Outcome DatagramWait::Wait() {
    const WSAEVENT waits[2] = {handles->readable, handles->wake};
    const DWORD ready = ::WSAWaitForMultipleEvents(2, waits, FALSE, WSA_INFINITE, FALSE);
    if (ready == WSA_WAIT_FAILED)
        return Outcome::Failed;
    // When both events are set, the wait reports the lower index, so readable data is taken before
    // a wake. The wake event is never reset, so after Wake every Wait returns Woken.
    if (ready == WSA_WAIT_EVENT_0 + 1)
        return Outcome::Woken;
    ::WSAResetEvent(handles->readable);
    return Outcome::Readable;
}

void DatagramWait::Wake() {
    ::WSASetEvent(handles->wake);
}
