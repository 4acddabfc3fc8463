#pragma once
// Reads the level file's serialisation stream (MS-NRBF) into level records. Any encoding the format allows for
// a list of Map records is accepted, whoever wrote it; records are recognised by the class name "Map" and their
// member names, never by the library name. Damaged input ends in an error with the byte offset and the reason;
// every count is checked against the bytes left before anything is allocated for it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "levels/Map.h"

struct NrbfError {
    size_t offset = 0;
    std::string what;
    std::string text() const { return "offset " + std::to_string(offset) + ": " + what; }
};

class NrbfReader {
public:
    // The records of the stream's root list, or nullptr with *error filled in.
    static std::shared_ptr<MapList> decode(std::span<const uint8_t> bytes, NrbfError* error = nullptr);
};
