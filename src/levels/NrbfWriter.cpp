/*
 * Encodes the level list in one forward pass: header, library and list, then the array of
 * references, the record bodies, the Fruits arrays and the end marker. Record and Fruits ids are
 * computed from the index, so a reference can be written before its target. Out tracks the end of
 * the written bytes apart from the buffer's size, so finish has to run before encode returns the
 * buffer. A null entry gets no body and leaves its ids unused.
 */
#include "levels/NrbfWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Appends little-endian values; the buffer is sized once up front so the hot path is a plain store.
class Out {
public:
    explicit Out(std::vector<uint8_t>& b) : b_(b) {}
    void u8(uint8_t v) {
        reserve(1);
        b_[n_++] = v;
    }
    void i32(int32_t v) {
        reserve(4);
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b_[n_++] = static_cast<uint8_t>(u >> (8 * i));
    }
    void f32(float v) {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        i32(bits);
    }
    // The byte length goes first, seven bits at a time from the low end, with 0x80 set while more
    // follow: 200 becomes C8 01. An empty string still writes one zero byte.
    void str(std::string_view s) {
        auto len = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = len & 0x7F;
            len >>= 7;
            u8(len ? (b | 0x80) : b);
        } while (len);
        reserve(s.size());
        std::memcpy(b_.data() + n_, s.data(), s.size());
        n_ += s.size();
    }
    void finish() { b_.resize(n_); }

private:
    // Growth at least doubles the buffer, so long Fruits arrays that outrun the first estimate
    // cost few reallocations.
    void reserve(size_t k) {
        if (n_ + k > b_.size()) b_.resize(std::max(b_.size() * 2, n_ + k));
    }
    std::vector<uint8_t>& b_;
    size_t n_ = 0;
};

// This order must match MapKinds, MapPrims and the value writes in encode, since the values carry
// no names of their own.
constexpr const char* MapMembers[] = {"Level", "TargetScore", "LimitTime", "Fruits", "Freeze", "Power1",
                                      "Power2", "Power3", "Stars", "Locked", "HightScore"};
// Member kinds of Map (0 primitive, 7 primitive array) and their primitive types (8 Int32, 11 Single, 1 Boolean).
constexpr uint8_t MapKinds[] = {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t MapPrims[] = {8, 8, 11, 8, 8, 8, 8, 8, 8, 1, 8};

int32_t capacityFor(size_t n) {
    if (n == 0) return 0;
    size_t c = 4;
    while (c < n) c *= 2;
    return static_cast<int32_t>(c);
}

}  // namespace

std::vector<uint8_t> NrbfWriter::encode(const MapList& maps, std::string_view libraryName) {
    const auto n = static_cast<int32_t>(maps.size());
    const int32_t capacity = capacityFor(maps.size());
    // Ids as a standard serializer hands them out: the list, the library, the array, then records and their
    // Fruits arrays in the order they are first referenced.
    constexpr int32_t RootId = 1, LibraryId = 2, ItemsId = 3, FirstMapId = 4;
    // With 3 records the maps take ids 4 to 6 and their Fruits 7 to 9.
    const int32_t firstFruitsId = FirstMapId + n;

    std::vector<uint8_t> bytes;
    bytes.resize(1024 + maps.size() * 100);
    Out o(bytes);

    o.u8(0);  // header
    o.i32(RootId);
    o.i32(-1);
    o.i32(1);
    o.i32(0);

    o.u8(12);  // library
    o.i32(LibraryId);
    o.str(libraryName);

    o.u8(4);  // the list: a system class with member types
    o.i32(RootId);
    o.str("System.Collections.Generic.List`1[[Map, " + std::string(libraryName) + "]]");
    o.i32(3);
    o.str("_items");
    o.str("_size");
    o.str("_version");
    o.u8(4);
    o.u8(0);
    o.u8(0);
    o.str("Map[]");
    o.i32(LibraryId);
    o.u8(8);
    o.u8(8);
    o.u8(9);  // _items by reference
    o.i32(ItemsId);
    o.i32(n);  // _size
    o.i32(n);  // _version

    o.u8(7);  // the array: one-dimensional, of class Map
    o.i32(ItemsId);
    o.u8(0);
    o.i32(1);
    o.i32(capacity);
    o.u8(4);
    o.str("Map");
    o.i32(LibraryId);
    for (int32_t i = 0; i < n; ++i) {
        if (maps[i]) {
            o.u8(9);
            o.i32(FirstMapId + i);
        } else {
            o.u8(10);
        }
    }
    // Only the unused tail is folded into a run; null records inside the list were written one by
    // one above. The short form has a one-byte count, so it ends at 255: 5 records leave 3 nulls
    // and use it, 600 leave 424 and need four bytes.
    const int32_t nulls = capacity - n;
    if (nulls == 1) {
        o.u8(10);
    } else if (nulls > 1 && nulls < 256) {
        o.u8(13);
        o.u8(static_cast<uint8_t>(nulls));
    } else if (nulls >= 256) {
        o.u8(14);
        o.i32(nulls);
    }

    bool classWritten = false;
    int32_t firstMap = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Map* m = maps[i].get();
        if (!m) continue;
        if (!classWritten) {
            o.u8(5);
            o.i32(FirstMapId + i);
            o.str("Map");
            o.i32(11);
            for (const char* name : MapMembers) o.str(name);
            for (uint8_t k : MapKinds) o.u8(k);
            for (uint8_t p : MapPrims) o.u8(p);
            o.i32(LibraryId);
            classWritten = true;
            // Later records name this id to reuse the layout; it differs from FirstMapId when the
            // list starts with nulls.
            firstMap = FirstMapId + i;
        } else {
            o.u8(1);
            o.i32(FirstMapId + i);
            o.i32(firstMap);
        }
        o.i32(m->Level);
        o.i32(m->TargetScore);
        o.f32(m->LimitTime);
        o.u8(9);
        o.i32(firstFruitsId + i);
        o.i32(m->Freeze);
        o.i32(m->Power1);
        o.i32(m->Power2);
        o.i32(m->Power3);
        o.i32(m->Stars);
        o.u8(m->Locked ? 1 : 0);
        o.i32(m->HightScore);
    }
    // The same index and null test as above put each array on the id its record referenced.
    for (int32_t i = 0; i < n; ++i) {
        if (!maps[i]) continue;
        const auto& f = maps[i]->Fruits;
        o.u8(15);
        o.i32(firstFruitsId + i);
        o.i32(static_cast<int32_t>(f.size()));
        o.u8(8);
        for (int32_t k : f) o.i32(k);
    }
    o.u8(11);
    o.finish();
    return bytes;
}
