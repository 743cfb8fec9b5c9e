#pragma once
// Samples for the threaded sink tests: each one brings services not seen before, so that every
// delivery writes elements while another thread closes the document.

#include <cstdint>
#include <string>
#include <vector>

#include "sibuild/SdtBuilder.h"

// One SDT section of `count` services numbered from `first`, each named `name`.
inline sibuild::Bytes NewServicesSample(uint16_t first, int count, const std::string& name) {
    std::vector<sibuild::SdtService> services;
    for (int i = 0; i < count; ++i) {
        sibuild::SdtService service;
        service.serviceId = static_cast<uint16_t>(first + i);
        service.descriptors = sibuild::ServiceDescriptor(0x01, "Provider", name);
        services.push_back(service);
    }
    return sibuild::SdtSection({}, services);
}

// How often `part` stands in `text`, overlaps counted.
inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
