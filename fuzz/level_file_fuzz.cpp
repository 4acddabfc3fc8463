// Any input must decode or fail cleanly; whatever decodes must survive our own writer unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "levels/NrbfReader.h"
#include "levels/NrbfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NrbfError error;
    auto maps = NrbfReader::decode(std::span(data, size), &error);
    if (!maps) {
        if (error.what.empty() || error.offset > size) std::abort();
        return 0;
    }
    auto bytes = NrbfWriter::encode(*maps);
    auto again = NrbfReader::decode(bytes);
    if (!again || again->size() != maps->size()) std::abort();
    for (size_t i = 0; i < maps->size(); ++i) {
        // Compare bit patterns: a NaN LimitTime is a legal value that must survive too.
        const Map &a = *(*maps)[i], &b = *(*again)[i];
        Map x = a, y = b;
        x.LimitTime = y.LimitTime = 0;
        if (!(x == y) || std::memcmp(&a.LimitTime, &b.LimitTime, 4) != 0) std::abort();
    }
    return 0;
}
