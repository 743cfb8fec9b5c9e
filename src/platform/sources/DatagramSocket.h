#pragma once
// The system calls under UdpSource: an IPv4 datagram socket and the wait for its datagrams,
// on POSIX sockets (linux/) or Winsock (windows/). A socket is held as an intptr_t: a
// descriptor on Linux, a SOCKET on Windows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <sdk/Sockets.h>

constexpr intptr_t kNoSocket = -1;

// Readies the system's sockets once for the process; false, with the reason, when it cannot.
bool StartSockets(std::string& reason);
// A UDP socket that child processes do not inherit and whose reads never block; kNoSocket on
// failure.
intptr_t OpenDatagramSocket();
void CloseDatagramSocket(intptr_t socket);
// "<what>: <the system's words for the last socket error>".
std::string SocketError(const char* what);
// The system's words for a failure code of getaddrinfo.
std::string ResolveErrorText(int error);

bool SetSocketOption(intptr_t socket, int level, int name, const void* value, int size);
bool BindSocket(intptr_t socket, const sockaddr_in& local);
// The port the socket is bound to; 0 when it cannot be read.
uint16_t BoundPort(intptr_t socket);

enum class Received {
    Datagram,     // `size` bytes are in the buffer
    NoneWaiting,  // nothing to take now
    Skipped,      // a report that says nothing about the stream: try the next one
    Failed,       // the socket failed (SocketError tells why)
};
// Takes one waiting datagram into buffer, never waiting for one.
Received ReceiveDatagram(intptr_t socket, uint8_t* buffer, size_t capacity, size_t& size);

// Waits until datagrams are waiting on a socket, or until Wake (from any thread).
class DatagramWait {
public:
    explicit DatagramWait(intptr_t socket);
    ~DatagramWait();
    DatagramWait(const DatagramWait&) = delete;
    DatagramWait& operator=(const DatagramWait&) = delete;

    // False when the system could not set the wait up (SocketError tells why).
    bool Ready() const;
    enum class Outcome { Readable, Woken, Failed };
    Outcome Wait();
    void Wake();

private:
    struct Handles;
    std::unique_ptr<Handles> handles;
};
