/*
 * Checks the level-file reader, writer and listing against stored fixtures and against streams
 * assembled by hand. Decoded records are compared as text, one FormatRecord line per record, with
 * either a listing kept beside the fixture or a literal. The Bytes helper appends to one buffer
 * and returns itself, so the order of the chained calls is the byte order of the stream. The
 * damage tests start from a good fixture, alter or shorten it, and look at the reason and offset
 * that decode() reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "levels/FileUtils.h"
#include "levels/NrbfReader.h"
#include "levels/NrbfWriter.h"
#include "platform/storage/Files.h"

namespace {

const std::string Fixtures = PLUMTANGLE_FIXTURES;
// The library name stored in the fixtures. encode() needs it to reproduce their bytes, because
// without it the writer puts in its own LibraryName.
constexpr std::string_view FixtureLibrary = "LevelData, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> fixture(const std::string& name) { return *engine::Files::readAll(Fixtures + "/" + name); }

std::string text(const std::string& name) {
    std::ifstream in(Fixtures + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each record ends in a newline, the last one too, so expected literals must end in one as well.
std::string lines(const MapList& maps) {
    std::string out;
    for (const auto& m : maps) out += FileUtils::FormatRecord(*m) + "\n";
    return out;
}

// Builds streams by hand, for the encodings our own writer never produces.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) { return b.push_back(v), *this; }
    Bytes& i32(int32_t v) {
        // Lowest byte first: 300 is 0x12C and becomes 2C 01 00 00. The cast to unsigned makes the
        // shift well defined in value for negative numbers such as -77.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v) {
        int32_t i;
        // Copies the bit pattern, so the float is stored as its IEEE bits and not rounded to an
        // integer.
        std::memcpy(&i, &v, 4);
        return i32(i);
    }
    Bytes& str(std::string_view s) {
        // The format stores string lengths in groups of seven bits, with the high bit meaning that
        // more follow. A single byte is therefore a whole length only up to 127; longer strings
        // need more prefix bytes than this writes.
        u8(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, the root object's id, a header id of -1, then format version 1.0. The root id
    // must be that of the list record, which both streams number 1.
    Bytes& header(int32_t root) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& names(std::initializer_list<std::string_view> ns) {
        i32(static_cast<int32_t>(ns.size()));
        for (auto n : ns) str(n);
        return *this;
    }
    Bytes& mapNames() {
        return names({"Level", "TargetScore", "LimitTime", "Fruits", "Freeze", "Power1", "Power2", "Power3", "Stars",
                      "Locked", "HightScore"});
    }
    // Values of one record in member order, Fruits given as the record that follows `fruits`.
    Bytes& mapValues(int level, float limit, const std::function<void(Bytes&)>& fruits, bool locked = true) {
        // Values stand bare, with no type byte before them, and must keep the order of mapNames().
        // Level 2 gives target score 1002, Freeze 2 % 3 = 2, Stars 2 % 4 = 2 and high score 20.
        i32(level).i32(1000 + level).f32(limit);
        fruits(*this);
        return i32(level % 3).i32(0).i32(0).i32(0).i32(level % 4).u8(locked ? 1 : 0).i32(10 * level);
    }
};

const std::string ListName = "System.Collections.Generic.List`1[[Map, Other, Version=2.0.0.0]]";

// Untyped class records, the library written late, records and arrays inline in the array, a shared Fruits
// array written by BinaryArray, ObjectNullMultiple for the tail, an odd _version and library name.
std::vector<uint8_t> untypedInlineStream() {
    Bytes s;
    s.header(1);
    s.u8(2).i32(1).str(ListName).names({"_items", "_size", "_version"});
    s.u8(16).i32(2).i32(300);  // ArraySingleObject of capacity 300 holding the records in place
    // The library record sits between the array's header and its first element. It takes up no
    // array slot, and the class record after it refers to it as id 7.
    s.u8(12).i32(7).str("Other, Version=2.0.0.0");
    s.u8(3).i32(3).str("Map").mapNames().i32(7);
    s.mapValues(1, 71, [](Bytes& b) {
        // A one-dimensional BinaryArray, id 10, of five Int32 values. The second record reaches
        // the same array through a reference to id 10.
        b.u8(7).i32(10).u8(0).i32(1).i32(5).u8(0).u8(8).i32(1).i32(2).i32(3).i32(4).i32(5);
    });
    // Record type 1 takes its class layout from object 3, so only the new id 4 and the values
    // follow.
    s.u8(1).i32(4).i32(3).mapValues(2, 73.5f, [](Bytes& b) { b.u8(9).i32(10); }, false);
    // The two records plus 298 nulls fill the 300 slots exactly.
    s.u8(14).i32(298);
    s.i32(2).i32(-77);  // _size, _version
    s.u8(11);
    return s.b;
}

// Typed records whose members are declared Object and carry boxed primitives, records written before the list
// and referenced backwards, an exact-capacity BinaryArray of objects, a single ObjectNull and a null run of 256+.
std::vector<uint8_t> boxedBackwardStream() {
    Bytes s;
    s.header(1);
    s.u8(12).i32(50).str("X");
    s.u8(5).i32(20).str("Map").mapNames();
    for (int i = 0; i < 11; ++i) s.u8(2);  // every member declared Object
    s.i32(50);
    // The first 8 marks a boxed primitive record, the second is the type code for Int32. The code
    // for Single is 11 and for Boolean 1, as used below.
    auto boxed = [](Bytes& b, int32_t v) { b.u8(8).u8(8).i32(v); };
    boxed(s, 1), boxed(s, 1500), s.u8(8).u8(11).f32(71), s.u8(15).i32(30).i32(5).u8(8);
    for (int k : {7, 6, 5, 4, 3}) s.i32(k);
    boxed(s, 2), boxed(s, 0), boxed(s, 0), boxed(s, 0), boxed(s, 3), s.u8(8).u8(1).u8(0), boxed(s, 999);
    s.u8(4).i32(1).str(ListName).names({"_items", "_size", "_version"});
    // Member types come first: an object array and two primitives. The extra type codes follow for
    // the primitives alone, Int32 for both.
    s.u8(5).u8(0).u8(0).u8(8).u8(8);
    // Refers forward to array 40, which is written only after the list; _size is 1 and _version 0.
    s.u8(9).i32(40).i32(1).i32(0);
    s.u8(7).i32(40).u8(0).i32(1).i32(259).u8(2);
    // One reference, one single null and a run of 257 make up the 259 slots. A run above 255 does
    // not fit the one-byte count of the short null record, hence type 14 with a four-byte count.
    s.u8(9).i32(20).u8(10).u8(14).i32(257);
    s.u8(11);
    return s.b;
}

TEST(LevelFile, FixturesDecodeToTheirListings) {
    for (std::string name : {"levels-2", "levels-300"}) {
        SCOPED_TRACE(name);
        std::ostringstream out, err;
        EXPECT_EQ(FileUtils::printLevels(Fixtures + "/" + name + ".dat", out, err), 0) << err.str();
        EXPECT_EQ(out.str(), text(name + ".txt"));
    }
}

TEST(LevelFile, WriterMatchesTheStandardSerializerByteForByte) {
    for (std::string name : {"levels-2.dat", "levels-300.dat"}) {
        SCOPED_TRACE(name);
        auto bytes = fixture(name);
        auto maps = NrbfReader::decode(bytes);
        ASSERT_TRUE(maps);
        EXPECT_EQ(NrbfWriter::encode(*maps, FixtureLibrary), bytes);

        // With our own library name the records survive the round trip and the bytes are stable.
        auto ours = NrbfWriter::encode(*maps);
        EXPECT_EQ(ours, NrbfWriter::encode(*maps));
        NrbfError error;
        auto back = NrbfReader::decode(ours, &error);
        ASSERT_TRUE(back) << error.text();
        // The records are held through pointers, so the listings are compared to test contents and
        // not identity.
        EXPECT_EQ(lines(*back), lines(*maps));
        std::string s(ours.begin(), ours.end());
        EXPECT_NE(s.find(std::string(NrbfWriter::LibraryName)), std::string::npos);
    }
}

TEST(LevelFile, ReaderAcceptsOtherEncodings) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string expected;
    };
    std::vector<Case> cases{
        {"untyped, inline, shared BinaryArray Fruits", untypedInlineStream(),
         "1 1001 71 1,2,3,4,5 1 0 0 0 1 True 10\n2 1002 73.5 1,2,3,4,5 2 0 0 0 2 False 20\n"},
        {"boxed members, backward references", boxedBackwardStream(), "1 1500 71 7,6,5,4,3 2 0 0 0 3 False 999\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NrbfError error;
        auto maps = NrbfReader::decode(c.bytes, &error);
        ASSERT_TRUE(maps) << error.text();
        EXPECT_EQ(lines(*maps), c.expected);
    }
}

TEST(LevelFile, DamagedStreamsAreErrorsWithAReason) {
    const auto good = fixture("levels-2.dat");
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> expectedBytes;  // what the fixture holds there, so the table cannot drift
        std::vector<uint8_t> replacement;
        std::string reason;
    };
    // Offsets apply to levels-2.dat only. FF FF FF 7F reads as 2147483647 and FE FF FF FF as -2.
    // The string length F0 has its continuation bit set, so the following 'L' (76) joins in: 112 +
    // 76 * 128 = 9840 bytes. The cycle comes from pointing the list's _items at object 1, the list
    // itself.
    const std::vector<Case> cases{
        {"wrong root class", 0x82, {'p'}, {'q'}, "not a list of Map"},
        {"huge member count", 0x129, {11, 0, 0, 0}, {0xff, 0xff, 0xff, 0x7f}, "member count 2147483647 exceeds"},
        {"huge Fruits length", 0x200, {5, 0, 0, 0}, {0xff, 0xff, 0xff, 0x7f}, "elements exceed"},
        {"huge string length", 0x16, {0x40}, {0xf0}, "runs past the end"},
        {"duplicate object id", 0x1c9, {5}, {4}, "defined twice"},
        {"dangling reference", 0x11a, {5}, {99}, "never defined"},
        {"cyclic reference", 0xf1, {3}, {1}, "cycle"},
        {"wrong member type", 0x18f, {8}, {11}, "Level is not an Int32 but a Single"},
        {"array capacity below size", 0xf5, {2}, {5}, "below _size"},
        {"null run past the array end", 0x11f, {2}, {3}, "passes the end"},
        {"bad record type", 0x120, {5}, {0x30}, "unexpected record type"},
        {"unknown metadata", 0x1cd, {4}, {9}, "names no earlier class"},
        {"negative size", 0xf5, {2, 0, 0, 0}, {0xfe, 0xff, 0xff, 0xff}, "negative _size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = good;
        // Must run before the copy: if the fixture has changed, the test stops here instead of
        // damaging some unrelated byte.
        ASSERT_TRUE(std::equal(c.expectedBytes.begin(), c.expectedBytes.end(), bad.begin() + c.offset));
        std::copy(c.replacement.begin(), c.replacement.end(), bad.begin() + c.offset);
        NrbfError error;
        EXPECT_FALSE(NrbfReader::decode(bad, &error));
        EXPECT_NE(error.what.find(c.reason), std::string::npos) << error.text();
        // Equality is allowed, since a read can fail exactly at the end of the data.
        EXPECT_LE(error.offset, bad.size());
    }
    // A stream that is complete but followed by one more byte is refused too.
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(NrbfReader::decode(trailing));
}

TEST(LevelFile, TruncatedOrFlippedStreamsNeverCrash) {
    for (std::string name : {"levels-2.dat", "levels-300.dat"}) {
        const auto good = fixture(name);
        // The cut stays below the full size, so each input is a proper prefix and has to fail. The
        // small fixture is cut at each byte, the large one at each 37th.
        for (size_t cut = 0; cut < good.size(); cut += name == "levels-2.dat" ? 1 : 37) {
            NrbfError error;
            EXPECT_FALSE(NrbfReader::decode(std::span(good.data(), cut), &error)) << "cut at " << cut;
            EXPECT_LE(error.offset, cut);
            EXPECT_FALSE(error.what.empty());
        }
    }
    const auto good = fixture("levels-2.dat");
    for (size_t i = 0; i < good.size(); ++i) {
        auto bad = good;
        bad[i] ^= 0xff;
        NrbfError error;
        // Some flips still leave a valid stream, for instance in a plain number, so success is
        // accepted here and only a failure must give its reason.
        if (!NrbfReader::decode(bad, &error)) {
            EXPECT_FALSE(error.what.empty()) << "flip at " << i;
        }
    }
}

TEST(LevelFile, PrintLevelsReportsWhereAFileIsBroken) {
    std::ostringstream out, err;
    // Feeds the text listing in as if it were a level file. Nothing may reach the normal output
    // when decoding fails.
    EXPECT_EQ(FileUtils::printLevels(Fixtures + "/levels-2.txt", out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("offset 0: not a serialisation stream"), std::string::npos) << err.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(FileUtils::printLevels(Fixtures + "/missing.dat", out2, err2), 1);
    EXPECT_NE(err2.str().find("cannot open"), std::string::npos);
}

}  // namespace
