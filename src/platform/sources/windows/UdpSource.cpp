/*
 * Receives a UDP stream on Windows, either plain or with RTP payloads, and hands its transport
 * stream bytes to a sink. Open starts Winsock, resolves the URL's host and binds a non-blocking
 * socket to that address and port. When the address is multicast it also joins the group. The
 * UdpSource then owns the socket and closes it when destroyed. Stream runs on one thread until its
 * stop token fires: it waits on a read event, lets Drain pull the waiting datagrams into a batch
 * buffer, and passes the stored part of the batch to the sink in one call.
 */
#include "platform/sources/UdpSource.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <sdk/Sockets.h>

#include "platform/sources/RtpPayload.h"
#include "platform/system/windows/SystemMessage.h"

namespace {

// Room kept free in the batch for each receive, so that a datagram is never cut short by the end
// of the buffer.
constexpr size_t kLargestDatagram = 65536;
// With 1316-byte payloads, Drain takes at most 747 datagrams per batch. It stops once fewer than
// 65536 bytes are free, and 1316 × 747 = 983052, which is past 1048576 − 65536 = 983040.
constexpr size_t kBatchSize = 1 << 20;
// Asked of the system as SO_RCVBUF, so 8 MiB of datagrams can queue on the socket between drains.
constexpr int kReceiveBuffer = 8 << 20;

void Report(const StreamUrl& url, const std::string& reason) {
    std::printf("\n%s: %s\n", StreamUrlName(url).c_str(), reason.c_str());
}

// Call this right after the failing Winsock call, before anything else can change the thread's
// last error.
std::string SocketError(const char* what) {
    return std::string(what) + ": " + SystemMessage(static_cast<DWORD>(::WSAGetLastError()));
}

// Winsock is started once for the process and left running until it ends.
bool StartWinsock(std::string& reason) {
    // The lambda runs once, on the first call, and its result is kept. A failed start is reported
    // again on every later call and is never retried.
    static int started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0)
        reason = "cannot start Winsock: " + SystemMessage(static_cast<DWORD>(started));
    return started == 0;
}

// An empty host means any local address, and a dotted literal is taken as it is. Any other name
// goes to getaddrinfo, limited to IPv4, and its first result is used.
bool Resolve(const std::string& host, in_addr& address, std::string& reason) {
    if (host.empty()) {
        address.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        reason = "cannot resolve " + host + ": " + SystemMessage(static_cast<DWORD>(error));
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

// Closes the socket on every early return of Open. Release hands it out once Open succeeds and
// leaves INVALID_SOCKET behind, so the destructor then does nothing.
class OwnedSocket {
public:
    explicit OwnedSocket(SOCKET s) : s(s) {}
    ~OwnedSocket() {
        if (s != INVALID_SOCKET)
            ::closesocket(s);
    }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    SOCKET Get() const { return s; }
    SOCKET Release() { return std::exchange(s, INVALID_SOCKET); }

private:
    SOCKET s;
};

// Closes a Winsock event when Stream returns. An event that could not be created holds
// WSA_INVALID_EVENT and is left alone.
class OwnedEvent {
public:
    OwnedEvent() : event(::WSACreateEvent()) {}
    ~OwnedEvent() {
        if (event != WSA_INVALID_EVENT)
            ::WSACloseEvent(event);
    }
    OwnedEvent(const OwnedEvent&) = delete;
    OwnedEvent& operator=(const OwnedEvent&) = delete;
    WSAEVENT Get() const { return event; }

private:
    WSAEVENT event;
};

}  // namespace

std::shared_ptr<UdpSource> UdpSource::Open(const StreamUrl& url) {
    std::string reason;
    in_addr address{};
    if (!StartWinsock(reason) || !Resolve(url.host, address, reason)) {
        Report(url, reason);
        return nullptr;
    }
    OwnedSocket socket(::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                    WSA_FLAG_NO_HANDLE_INHERIT));
    if (socket.Get() == INVALID_SOCKET) {
        Report(url, SocketError("cannot open a socket"));
        return nullptr;
    }
    // SO_REUSEADDR lets another socket bind the same address and port as this one.
    const BOOL on = TRUE;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
                 sizeof on);
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF,
                 reinterpret_cast<const char*>(&kReceiveBuffer), sizeof kReceiveBuffer);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(url.port);
    local.sin_addr = address;
    // For multicast the socket is bound to the group address itself. For unicast it is bound to
    // the resolved address, or to any address when the host is empty.
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Report(url, SocketError("cannot bind"));
        return nullptr;
    }
    // A localAddress names the interface the group is joined on; without one the system chooses. A
    // unicast URL that gives a localAddress is refused rather than ignored.
    if (IN_MULTICAST(ntohl(address.s_addr))) {
        ip_mreq membership{};
        membership.imr_multiaddr = address;
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
        if (!url.localAddress.empty())
            ::inet_pton(AF_INET, url.localAddress.c_str(), &membership.imr_interface);
        if (::setsockopt(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP,
                         reinterpret_cast<const char*>(&membership), sizeof membership) != 0) {
            Report(url, SocketError("cannot join the multicast group"));
            return nullptr;
        }
    } else if (!url.localAddress.empty()) {
        Report(url, "localaddr is for multicast groups only");
        return nullptr;
    }
    // Reads never block: the stream waits on an event and then takes what is there.
    u_long nonBlocking = 1;
    ::ioctlsocket(socket.Get(), FIONBIO, &nonBlocking);
    // The socket is passed as an intptr_t and cast back to SOCKET at each Winsock call. Release
    // leaves the UdpSource as its only owner.
    return std::make_shared<UdpSource>(static_cast<intptr_t>(socket.Release()), url);
}

UdpSource::UdpSource(intptr_t socket, StreamUrl url) : socket(socket), url(std::move(url)) {}

UdpSource::~UdpSource() {
    ::closesocket(static_cast<SOCKET>(socket));
}

// A network stream has nothing to tune: every call succeeds and changes nothing.
HRESULT UdpSource::Tune(const TuneParameters&) {
    return S_OK;
}

// Reports the same fixed values on every call; no reception is measured.
HRESULT UdpSource::GetSignalStatistics(SignalStatistics& statistics) {
    statistics = {true, 100, 100};
    return S_OK;
}

// Reads the bound port back from the system, which tells which port it chose when the URL's port
// is 0. Returns 0 when getsockname fails.
uint16_t UdpSource::LocalPort() const {
    sockaddr_in local{};
    int length = sizeof local;
    if (::getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&local),
                      &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// Appends payloads to batch from offset used until the socket has nothing left or fewer than
// kLargestDatagram bytes stay free. Returns true in both cases. Returns false after a receive
// error, which it reports itself; used still counts what was stored before the error.
bool UdpSource::Drain(std::vector<uint8_t>& batch, size_t& used) {
    const bool rtp = url.protocol == StreamUrl::Protocol::Rtp;
    while (batch.size() - used >= kLargestDatagram) {
        uint8_t* at = batch.data() + used;
        // Each datagram lands right after what is already stored, so the payloads sit back to back
        // in the batch.
        const int n = ::recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(at),
                             static_cast<int>(kLargestDatagram), 0);
        if (n == SOCKET_ERROR) {
            const int error = ::WSAGetLastError();
            // A datagram larger than the buffer, or an ICMP port-unreachable report of an
            // earlier send, says nothing about this socket's stream.
            if (error == WSAEWOULDBLOCK)
                return true;
            if (error == WSAEMSGSIZE || error == WSAECONNRESET)
                continue;
            std::printf("%s: %s\n", StreamUrlName(url).c_str(),
                        SocketError("cannot receive").c_str());
            return false;
        }
        const std::span<const uint8_t> payload =
            TransportStreamPayload({at, static_cast<size_t>(n)}, rtp);
        // The payload may start after a header inside the datagram. It is pulled back to where the
        // datagram began so the next datagram follows it directly; memmove is needed because
        // source and target overlap.
        if (!payload.empty() && payload.data() != at)
            std::memmove(at, payload.data(), payload.size());
        used += payload.size();
    }
    return true;
}

// The wake event exists only so that a stop request can break the otherwise infinite wait.
void UdpSource::Stream(std::stop_token stop, TransportStreamSink& sink) {
    OwnedEvent readable;
    OwnedEvent wake;
    if (readable.Get() == WSA_INVALID_EVENT || wake.Get() == WSA_INVALID_EVENT ||
        ::WSAEventSelect(static_cast<SOCKET>(socket), readable.Get(), FD_READ) != 0) {
        std::printf("%s: %s\n", StreamUrlName(url).c_str(), SocketError("cannot wait").c_str());
        return;
    }
    // If stop was already requested, the callback runs here at once, so the first wait returns
    // immediately.
    std::stop_callback wakeOnStop(stop, [event = wake.Get()] { ::WSASetEvent(event); });
    std::vector<uint8_t> batch(kBatchSize);
    const WSAEVENT waits[2] = {readable.Get(), wake.Get()};
    while (!stop.stop_requested()) {
        const DWORD ready = ::WSAWaitForMultipleEvents(2, waits, FALSE, WSA_INFINITE, FALSE);
        if (ready == WSA_WAIT_FAILED) {
            std::printf("%s: %s\n", StreamUrlName(url).c_str(), SocketError("cannot wait").c_str());
            return;
        }
        // The second event is the wake one. A stop ends the stream without draining what is still
        // queued.
        if (ready == WSA_WAIT_EVENT_0 + 1)
            return;
        ::WSAResetEvent(readable.Get());
        // The read event was reset before Drain, so a datagram that arrives during Drain sets it
        // again and the next wait sees it.
        size_t used = 0;
        const bool ok = Drain(batch, used);
        // What Drain stored before an error is still delivered, and the error then ends the
        // stream.
        if (used > 0)
            sink.DeliverBytes(batch.data(), used);
        if (!ok)
            return;
    }
}
