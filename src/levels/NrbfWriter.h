#pragma once
// Writes a list of level records as the serialisation stream (MS-NRBF) a standard serializer produces for a
// generic list of Map: class metadata once and reused, records and their Fruits arrays referenced and written
// after the array, trailing capacity as one null run. The list's capacity follows the usual growth by doubling
// from 4 and its version counter is the record count, so equal records always give equal bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "levels/Map.h"

class NrbfWriter {
public:
    static constexpr std::string_view LibraryName =
        "Plumtangle, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    static std::vector<uint8_t> encode(const MapList& maps, std::string_view libraryName = LibraryName);
};
