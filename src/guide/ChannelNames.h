#pragma once
// What the SDT tells of a service for its channel element: its service type and its names.

#include <cstdint>
#include <string>

#include "base/ByteReader.h"
#include "text/TextCharset.h"

// From one service entry's descriptors: the service descriptor's service type (0 without one),
// and the display-name elements of its names, escaped, one line each in the order of the
// descriptors: the service descriptor's name without a language (it names none), the
// multilingual names with theirs. Blank names, and a name repeated in the same language, are
// left out.
void ReadChannelNames(ByteReader descriptors, TextCharset defaultCharset, uint8_t& serviceType,
                      std::string& displayNames);
