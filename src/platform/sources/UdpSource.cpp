/*
 * Opens and reads a UDP or RTP source. Open resolves the host, opens a socket, enlarges its
 * receive buffer and binds it to the port, joining the group when the address is multicast; the
 * socket then belongs to the UdpSource. Stream waits on the socket, and Drain takes every waiting
 * datagram into one batch, stripping RTP headers so that the payloads lie back to back. Each batch
 * goes to the sink as one delivery. A stop request wakes the wait through a stop callback.
 */
#include "platform/sources/UdpSource.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sources/DatagramSocket.h"
#include "platform/sources/RtpPayload.h"

namespace {

// Room set aside for each receive, so that a whole datagram always fits.
constexpr size_t kLargestDatagram = 65536;
// One megabyte holds many datagrams; Drain stops before the space left is less than
// kLargestDatagram.
constexpr size_t kBatchSize = 1 << 20;
constexpr int kReceiveBuffer = 8 << 20;

// A bind is reported right after the graph's unterminated "Loading filter" text, so the line
// starts on a line of its own.
void Report(const StreamUrl& url, const std::string& reason) {
    std::printf("\n%s: %s\n", StreamUrlName(url).c_str(), reason.c_str());
}

// The IPv4 address of `host` (empty: any).
bool Resolve(const std::string& host, in_addr& address, std::string& reason) {
    // An empty host binds to every local address.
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
        reason = "cannot resolve " + host + ": " + ResolveErrorText(error);
        return false;
    }
    // Only the first IPv4 address found is used.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

// Closes the socket on each early return from Open; Release hands it to the UdpSource, whose
// destructor closes it.
class OwnedSocket {
public:
    explicit OwnedSocket(intptr_t socket) : socket(socket) {}
    ~OwnedSocket() {
        if (socket != kNoSocket)
            CloseDatagramSocket(socket);
    }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    intptr_t Get() const { return socket; }
    intptr_t Release() { return std::exchange(socket, kNoSocket); }

private:
    intptr_t socket;
};

}  // namespace

std::shared_ptr<UdpSource> UdpSource::Open(const StreamUrl& url) {
    std::string reason;
    in_addr address{};
    if (!StartSockets(reason) || !Resolve(url.host, address, reason)) {
        Report(url, reason);
        return nullptr;
    }
    OwnedSocket socket(OpenDatagramSocket());
    if (socket.Get() == kNoSocket) {
        Report(url, SocketError("cannot open a socket"));
        return nullptr;
    }
    const int on = 1;
    // Lets other sockets bind the same port, as several receivers of one group do.
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Broadcast bursts must not overflow the socket while the parsers are busy.
    SetSocketOption(socket.Get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(url.port);
    // The socket is bound to the resolved address, which is the group's own address when it is
    // multicast.
    local.sin_addr = address;
    if (!BindSocket(socket.Get(), local)) {
        Report(url, SocketError("cannot bind"));
        return nullptr;
    }
    if (IN_MULTICAST(ntohl(address.s_addr))) {
        ip_mreq membership{};
        membership.imr_multiaddr = address;
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
        // localaddr picks the interface that joins the group, and without it the system picks.
        // ParseStreamUrl already accepted only IPv4 text here.
        if (!url.localAddress.empty())
            ::inet_pton(AF_INET, url.localAddress.c_str(), &membership.imr_interface);
        if (!SetSocketOption(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership,
                             sizeof membership)) {
            Report(url, SocketError("cannot join the multicast group"));
            return nullptr;
        }
    } else if (!url.localAddress.empty()) {
        Report(url, "localaddr is for multicast groups only");
        return nullptr;
    }
    return std::make_shared<UdpSource>(socket.Release(), url);
}

UdpSource::UdpSource(intptr_t socket, StreamUrl url) : socket(socket), url(std::move(url)) {}

UdpSource::~UdpSource() {
    CloseDatagramSocket(socket);
}

HRESULT UdpSource::Tune(const TuneParameters&) {
    return S_OK;
}

HRESULT UdpSource::GetSignalStatistics(SignalStatistics& statistics) {
    statistics = {true, 100, 100};
    return S_OK;
}

uint16_t UdpSource::LocalPort() const {
    return BoundPort(socket);
}

bool UdpSource::Drain(std::vector<uint8_t>& batch, size_t& used) {
    const bool rtp = url.protocol == StreamUrl::Protocol::Rtp;
    // Each receive needs a full kLargestDatagram of room, so the loop stops with less than that
    // left over. Datagrams still waiting are taken after the next Wait.
    while (batch.size() - used >= kLargestDatagram) {
        uint8_t* at = batch.data() + used;
        size_t size = 0;
        switch (ReceiveDatagram(socket, at, kLargestDatagram, size)) {
            case Received::NoneWaiting:
                return true;
            case Received::Skipped:
                // A skipped report takes no room, and the next datagram is tried.
                continue;
            case Received::Failed:
                std::printf("%s: %s\n", StreamUrlName(url).c_str(),
                            SocketError("cannot receive").c_str());
                // Bytes already in the batch are still delivered by Stream before it returns.
                return false;
            case Received::Datagram:
                break;
        }
        const std::span<const uint8_t> payload = TransportStreamPayload({at, size}, rtp);
        // The payload lies inside the datagram just received, past any RTP header. The two ranges
        // overlap, so memmove is used. An RTP datagram that did not parse adds nothing.
        if (!payload.empty() && payload.data() != at)
            std::memmove(at, payload.data(), payload.size());
        used += payload.size();
    }
    return true;
}

void UdpSource::Stream(std::stop_token stop, TransportStreamSink& sink) {
    DatagramWait wait(socket);
    if (!wait.Ready()) {
        std::printf("%s: %s\n", StreamUrlName(url).c_str(), SocketError("cannot wait").c_str());
        return;
    }
    // Declared after `wait`, so the callback is destroyed first and never wakes a wait that is
    // gone.
    std::stop_callback wakeOnStop(stop, [&wait] { wait.Wake(); });
    std::vector<uint8_t> batch(kBatchSize);
    while (!stop.stop_requested()) {
        switch (wait.Wait()) {
            case DatagramWait::Outcome::Woken:
                return;
            case DatagramWait::Outcome::Failed:
                std::printf("%s: %s\n", StreamUrlName(url).c_str(),
                            SocketError("cannot wait").c_str());
                return;
            case DatagramWait::Outcome::Readable:
                break;
        }
        size_t used = 0;
        const bool ok = Drain(batch, used);
        // A drain that found only skipped reports or empty payloads delivers nothing.
        if (used > 0)
            sink.DeliverBytes(batch.data(), used);
        if (!ok)
            return;
    }
}
