/*
 * Provides the Linux side of the datagram socket calls: non-blocking IPv4 UDP sockets handled as
 * intptr_t descriptors, error texts from errno and getaddrinfo codes, and a wait that blocks until
 * the socket has data or another thread wakes it. ReceiveDatagram never blocks, so a reader can
 * Wait and then drain with ReceiveDatagram until NoneWaiting. DatagramWait polls the socket
 * together with an eventfd that Wake writes to.
 */
#include "platform/sources/DatagramSocket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Linux needs no socket library start-up, so this always succeeds and leaves the error text
// untouched.
bool StartSockets(std::string&) {
    return true;
}

intptr_t OpenDatagramSocket() {
    // The socket is non-blocking and closed across exec; on failure errno is left for SocketError
    // to describe.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    return fd < 0 ? kNoSocket : fd;
}

void CloseDatagramSocket(intptr_t socket) {
    ::close(static_cast<int>(socket));
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
std::string SocketError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::string ResolveErrorText(int error) {
    return ::gai_strerror(error);
}

bool SetSocketOption(intptr_t socket, int level, int name, const void* value, int size) {
    return ::setsockopt(static_cast<int>(socket), level, name, value,
                        static_cast<socklen_t>(size)) == 0;
}

bool BindSocket(intptr_t socket, const sockaddr_in& local) {
    return ::bind(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&local),
                  sizeof local) == 0;
}

uint16_t BoundPort(intptr_t socket) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Gives 0 when the socket's name cannot be read; otherwise the port is converted from network
    // byte order.
    if (::getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

Received ReceiveDatagram(intptr_t socket, uint8_t* buffer, size_t capacity, size_t& size) {
    for (;;) {
        // For a datagram socket, recv cuts a datagram longer than capacity to capacity and
        // discards the rest; a zero-length datagram comes back as Datagram with size 0.
        const ssize_t n = ::recv(static_cast<int>(socket), buffer, capacity, MSG_DONTWAIT);
        if (n >= 0) {
            size = static_cast<size_t>(n);
            return Received::Datagram;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Received::NoneWaiting;
        return Received::Failed;
    }
}

struct DatagramWait::Handles {
    int socket;
    int wake;  // an eventfd that Wake makes readable
};

DatagramWait::DatagramWait(intptr_t socket)
    : handles(new Handles{static_cast<int>(socket), ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)}) {}

DatagramWait::~DatagramWait() {
    if (handles->wake >= 0)
        ::close(handles->wake);
}

bool DatagramWait::Ready() const {
    return handles->wake >= 0;
}

DatagramWait::Outcome DatagramWait::Wait() {
    for (;;) {
        // The descriptors are rebuilt on each pass because poll writes its results into them; the
        // wait has no timeout and retries when a signal interrupts it.
        pollfd waits[2] = {{handles->socket, POLLIN, 0}, {handles->wake, POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Outcome::Failed;
        // When the socket is readable and the wake is signalled at once, Woken wins.
        return waits[1].revents != 0 ? Outcome::Woken : Outcome::Readable;
    }
}

void DatagramWait::Wake() {
    const uint64_t one = 1;
    // Adds 1 to the eventfd's 8-byte counter, which makes it readable for poll.
    [[maybe_unused]] ssize_t written = ::write(handles->wake, &one, sizeof one);
}
