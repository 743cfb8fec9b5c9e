/*
 * Routes each 188-byte packet by PID to that PID's own section assembler, with the route as its
 * sink; routeOfPid holds a route's position plus one, 0 meaning unmapped.
 */
#include "platform/ts/SectionDemux.h"

#include <utility>

#include "base/ByteReader.h"

namespace {
constexpr size_t kPacketSize = 188;
}

SectionDemux::SectionDemux(SectionHandler onSection) : onSection(std::move(onSection)) {}

void SectionDemux::MapPid(uint16_t pid, int output) {
    pid &= kPidCount - 1;
    // Remapping a PID only changes its output and keeps its unfinished section and counter.
    if (const uint16_t route = routeOfPid[pid]) {
        routes[route - 1]->output = output;
        return;
    }
    routes.push_back(std::make_unique<Route>(pid, output, onSection));
    routeOfPid[pid] = static_cast<uint16_t>(routes.size());
}

void SectionDemux::UnmapPid(uint16_t pid) {
    pid &= kPidCount - 1;
    const uint16_t route = routeOfPid[pid];
    if (route == 0)
        return;
    // Swap-remove: removing route 1 of 3 moves route 3 into slot 0 and points its PID at 1.
    if (route != routes.size()) {  // the last route takes the freed place
        routes[route - 1] = std::move(routes.back());
        routeOfPid[routes[route - 1]->pid] = route;
    }
    routes.pop_back();
    routeOfPid[pid] = 0;
}

bool SectionDemux::IsMapped(uint16_t pid) const {
    return routeOfPid[pid & (kPidCount - 1)] != 0;
}

void SectionDemux::Feed(const uint8_t* packets, size_t count) {
    for (const uint8_t* packet = packets; count > 0; --count, packet += kPacketSize) {
        ByteReader header(packet + 1, 2);
        // The PID is the low bits of bytes 1 and 2; unmapped PIDs are skipped.
        const uint16_t pid = header.U16() & (kPidCount - 1);
        if (const uint16_t route = routeOfPid[pid]) {
            Route& r = *routes[route - 1];
            r.assembler.Feed(packet, r);
        }
    }
}

void SectionDemux::Reset() {
    for (auto& route : routes)
        route->assembler.Reset();
}
