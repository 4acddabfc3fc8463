/*
 * Decodes a .NET binary serialisation stream that holds a list of Map into level records. Parser
 * works in two phases: run() reads the records in stream order into flat tables of objects,
 * values, array entries and classes, and resolve() then walks from the root object to the list,
 * its array and each record. The split is needed because a reference may name an object that is
 * defined later. Every read moves pos_ forward after a bounds check, and any error is thrown as a
 * Failure with its byte offset, which decode() turns into a null result.
 */
#include "levels/NrbfReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <bit>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Record types of the format.
enum : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Member kinds (BinaryTypeEnum).
enum : uint8_t { BtPrimitive = 0, BtString, BtObject, BtSystemClass, BtClass, BtObjectArray, BtStringArray,
                 // Has to stay the highest kind: the range checks reject each byte above it.
                 BtPrimitiveArray };

// Primitive types used by the level records.
enum : uint8_t { PBoolean = 1, PByte = 2, PChar = 3, PDecimal = 5, PDouble = 6, PInt16 = 7, PInt32 = 8, PInt64 = 9,
                 PSByte = 10, PSingle = 11, PTimeSpan = 12, PDateTime = 13, PUInt16 = 14, PUInt32 = 15,
                 PUInt64 = 16 };

// Only the four-byte path of le() copies raw memory; other widths are put together byte by byte
// and would work on any byte order.
static_assert(std::endian::native == std::endian::little, "the reader loads Int32 values with memcpy");

// Bounds the recursion between readObject() and readValue() and sizes the scratch lists. A
// top-level record has depth 0; depth 32 is still read, 33 fails.
constexpr int MaxDepth = 32;  // inline records nest this deep at most; real streams nest two levels

// Names for error messages, indexed by the type byte; the "?" entries fill the numbers that have
// no type here.
const char* primName(uint8_t p) {
    static const char* names[] = {"?", "Boolean", "Byte", "Char", "?", "Decimal", "Double", "Int16", "Int32",
                                  "Int64", "SByte", "Single", "TimeSpan", "DateTime", "UInt16", "UInt32", "UInt64"};
    return p < std::size(names) ? names[p] : "?";
}

// Size of a fixed-size primitive, 0 for the variable-size ones (Char, Decimal), -1 for an invalid type.
int primSize(uint8_t p) {
    // The -1 of the default case is what primType() tests to refuse an unknown type byte, so a new
    // type needs its size here before it can be read.
    switch (p) {
        case PBoolean: case PByte: case PSByte: return 1;
        case PInt16: case PUInt16: return 2;
        case PInt32: case PUInt32: case PSingle: return 4;
        case PDouble: case PInt64: case PUInt64: case PTimeSpan: case PDateTime: return 8;
        case PChar: case PDecimal: return 0;
        default: return -1;
    }
}

// prim has a meaning only for BtPrimitive and BtPrimitiveArray; for the other kinds it stays 0.
struct MemberType {
    uint8_t kind = BtObject;
    uint8_t prim = 0;
};

// types runs parallel to members, entry i describing member i. One ClassInfo serves all objects
// that share its index in classes_.
struct ClassInfo {
    std::string name;
    std::vector<std::string> members;
    std::vector<MemberType> types;
};

// One member or element as read, before references are followed. kind tells which union field
// counts: bits for Prim, ref for Ref, neither for Null. offset is kept for error messages, so
// resolve() can still point at the byte where a bad value stood.
struct Value {
    enum Kind : uint8_t { Null, Prim, Ref } kind = Null;
    uint8_t prim = 0;
    uint32_t offset = 0;  // inputs are limited to 2^31 bytes
    union {
        uint64_t bits = 0;
        int32_t ref;
    };
};

// Nulls are not stored, so each entry has to carry its own position in the array.
struct ArrayEntry {
    int64_t index;
    Value value;
};

// One object of the stream, reduced to where its contents lie. Which fields count depends on kind:
// classIndex for Class, first and count for Class and ObjectArray, prim and dataOffset for
// PrimitiveArray. A String keeps only its offset, as its text is not needed.
struct Object {
    enum Kind : uint8_t { Class, ObjectArray, PrimitiveArray, String } kind = Class;
    size_t offset = 0;
    int classIndex = -1;
    // Class members are values_[first, first + count); the non-null elements of an object array, by ascending
    // index, are entries_[first, first + count).
    uint32_t first = 0;
    uint32_t count = 0;
    // Declared number of elements, nulls included: an array of 8 with 3 nulls has length 8 and
    // count 5.
    int64_t length = 0;
    uint8_t prim = 0;
    // Primitive elements are not copied; this is where they start in the input, and readFruits()
    // fetches them from there.
    size_t dataOffset = 0;
    bool singleRank = true;
};

// Objects by id. Standard writers number objects from 1 without gaps, so small ids index a plain table; any
// others go to a hash map. The deque keeps references to objects valid while more are added.
class ObjectTable {
public:
    // An object takes at least five bytes, a type byte and an Int32 id, so ids numbered without
    // gaps fit in a fifth of the input size. An input of 26,000 bytes gets 26,000 / 5 + 8 = 5,208
    // slots; the cap of 2^22 limits the memory for big inputs, and higher ids go to the hash map.
    explicit ObjectTable(size_t inputSize) : dense_(std::min<size_t>(inputSize / 5 + 8, 1u << 22), 0) {}
    Object* find(int32_t id) {
        // Slots count from 1 so that 0, the fill value of the table, can mean "no such object";
        // hence the - 1 when the deque is indexed.
        uint32_t slot = 0;
        if (id >= 0 && static_cast<size_t>(id) < dense_.size()) {
            slot = dense_[static_cast<size_t>(id)];
        } else if (auto it = sparse_.find(id); it != sparse_.end()) {
            slot = it->second;
        }
        return slot ? &objects_[slot - 1] : nullptr;
    }
    // Does not look for an earlier object with this id and would redirect the id to the new one,
    // so callers run objectId() first.
    Object& add(int32_t id) {
        objects_.emplace_back();
        // Taken after the append, so the size is already the 1-based slot of the new object.
        auto slot = static_cast<uint32_t>(objects_.size());
        if (id >= 0 && static_cast<size_t>(id) < dense_.size())
            dense_[static_cast<size_t>(id)] = slot;
        else
            sparse_[id] = slot;
        return objects_.back();
    }

private:
    std::deque<Object> objects_;
    std::vector<uint32_t> dense_;
    std::unordered_map<int32_t, uint32_t> sparse_;
};

struct Failure {
    NrbfError error;
};

constexpr std::string_view ListPrefix = "System.Collections.Generic.List`1[[";

// Member names and kinds of Map, in the order the file stores them.
struct MapMember {
    std::string_view name;
    uint8_t kind;
    uint8_t prim;
};
// Used only when a class record comes without member types. resolve() finds members by name, so a
// stream that stores them in another order is read as well.
constexpr std::array<MapMember, 11> MapLayout{{{"Level", BtPrimitive, PInt32},
                                                {"TargetScore", BtPrimitive, PInt32},
                                                {"LimitTime", BtPrimitive, PSingle},
                                                {"Fruits", BtPrimitiveArray, PInt32},
                                                {"Freeze", BtPrimitive, PInt32},
                                                {"Power1", BtPrimitive, PInt32},
                                                {"Power2", BtPrimitive, PInt32},
                                                {"Power3", BtPrimitive, PInt32},
                                                {"Stars", BtPrimitive, PInt32},
                                                {"Locked", BtPrimitive, PBoolean},
                                                {"HightScore", BtPrimitive, PInt32}}};

// Accepts the list's full type name by its first type argument: after the prefix, the text up to
// the first comma must be exactly Map and the name must end in "]]". An argument such as MapInf
// fails the comparison, and a name without a comma is refused.
bool isListOfMap(std::string_view name) {
    if (name.substr(0, ListPrefix.size()) != ListPrefix) return false;
    std::string_view rest = name.substr(ListPrefix.size());
    auto comma = rest.find(',');
    return comma != std::string_view::npos && rest.substr(0, comma) == "Map" && rest.ends_with("]]");
}

class Parser {
public:
    // objects_ is sized from the member size_, which works because size_ is declared before
    // objects_ and so is initialised first.
    explicit Parser(std::span<const uint8_t> bytes) : p_(bytes.data()), size_(bytes.size()), objects_(size_) {
        // Only a starting capacity, to save regrowth; the cap keeps a large input from reserving
        // too much up front.
        values_.reserve(std::min<size_t>(size_ / 4, 1u << 20));
    }

    std::shared_ptr<MapList> run() {
        readHeader();
        for (;;) {
            // Position of the type byte, kept because errors about a record point to its start.
            size_t at = pos_;
            uint8_t type = u8();
            if (type == MessageEnd) break;
            if (type == BinaryLibrary) {
                readLibrary();
                continue;
            }
            // References, nulls and boxed primitives stand for a value inside another record, so
            // at top level they are errors.
            if (!isObjectRecord(type)) fail(at, "unexpected record type " + std::to_string(type) + " at top level");
            readObject(type, at, 0);
        }
        // The end record has to be the last byte; anything after it makes the whole input fail.
        if (pos_ != size_) fail(pos_, std::to_string(size_ - pos_) + " bytes after the end record");
        return resolve();
    }

private:
    // ---- bytes ----
    [[noreturn]] void fail(size_t at, std::string what) { throw Failure{NrbfError{at, std::move(what)}}; }
    // pos_ never passes size_, so this subtraction cannot wrap around.
    size_t left() const { return size_ - pos_; }
    // The checks sit on every read; their failure path is kept out of line so the reads stay small.
    [[noreturn, gnu::noinline, gnu::cold]] void truncated(size_t n, const char* what) {
        fail(pos_, std::string("truncated ") + what + ": needs " + std::to_string(n) + " bytes, " +
                       std::to_string(left()) + " left");
    }
    // Compares with the bytes left instead of adding n to pos_, so a huge n cannot overflow the
    // test. Code that moves pos_ has to check first, here or with a test of its own.
    void need(size_t n, const char* what) {
        if (n > left()) [[unlikely]]
            truncated(n, what);
    }
    uint8_t u8() {
        need(1, "record");
        return p_[pos_++];
    }
    // Reads an n-byte little-endian number, n up to 8, and leaves the upper bits 0. Signed values
    // get their sign from the cast in the caller.
    uint64_t le(size_t n, const char* what) {
        need(n, what);
        uint64_t v = 0;
        if (n == 4) {
            uint32_t w;
            std::memcpy(&w, p_ + pos_, 4);
            v = w;
        } else {
            // The first byte is the lowest: 2C 01 gives 0x2C + (0x01 << 8) = 44 + 256 = 300.
            for (size_t i = 0; i < n; ++i) v |= uint64_t{p_[pos_ + i]} << (8 * i);
        }
        pos_ += n;
        return v;
    }
    int32_t i32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(le(4, what))); }
    // Reads a count that must not be negative. With minBytesEach set, a count that could not fit
    // in the rest of the input is refused before memory is reserved for it. Array lengths pass 0,
    // because a null run can stand for many elements in a few bytes and the element size is not
    // known yet.
    int32_t count(const char* what, size_t minBytesEach) {
        size_t at = pos_;
        int32_t n = i32(what);
        if (n < 0) fail(at, std::string("negative ") + what + " " + std::to_string(n));
        // Widened to 64 bits before multiplying, as the product may exceed 32 bits.
        if (minBytesEach && static_cast<uint64_t>(n) * minBytesEach > left())
            fail(at, std::string(what) + " " + std::to_string(n) + " exceeds the " + std::to_string(left()) +
                         " bytes left");
        return n;
    }
    // Strings start with their byte length in groups of seven bits, lowest group first, where the
    // high bit of a byte says that another follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    std::string str(const char* what) {
        size_t at = pos_;
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) fail(at, std::string("bad length prefix of ") + what);
            uint8_t b = u8();
            // Four bytes have supplied 28 bits, so the fifth may add only three more to stay
            // within 31; the test also refuses a continuation bit here.
            if (shift == 28 && b > 0x07) fail(at, std::string("length of ") + what + " exceeds 2^31-1");
            len |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (len > left())
            fail(at, std::string(what) + " of length " + std::to_string(len) + " runs past the end (" +
                         std::to_string(left()) + " bytes left)");
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }

    // ---- records ----
    static bool isObjectRecord(uint8_t t) {
        // Exactly the records that define an object with an id, and the ones readObject() has a
        // case for.
        return (t >= ClassWithId && t <= BinaryArray) || (t >= ArraySinglePrimitive && t <= ArraySingleString);
    }

    void readHeader() {
        if (size_ == 0) fail(0, "empty file");
        if (u8() != SerializedStreamHeader) fail(0, "not a serialisation stream (no header record)");
        // Cannot be checked yet, as the root object comes later in the stream; resolve() does
        // that.
        rootId_ = i32("header");
        // The second header number is read only to step over it.
        i32("header");
        size_t at = pos_;
        // Declarators are initialised from left to right, so the major version is read first, as
        // it stands in the stream.
        int32_t major = i32("header"), minor = i32("header");
        if (major != 1 || minor != 0)
            fail(at, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    }

    // Only the id is remembered, so that class records can be checked against it; the name is
    // stepped over.
    void readLibrary() {
        size_t at = pos_;
        int32_t id = i32("library record");
        str("library name");
        if (!libraries_.emplace(id, true).second) fail(at, "library id " + std::to_string(id) + " defined twice");
    }

    void checkLibrary(size_t at, int32_t id) {
        if (!libraries_.count(id)) fail(at, "library id " + std::to_string(id) + " used before it is defined");
    }

    // Reads the id of a new object and refuses 0 and ids already in use. Negative ids are accepted
    // and end up in the hash map of ObjectTable. The id is not taken until the caller runs add().
    int32_t objectId(const char* what) {
        size_t at = pos_;
        int32_t id = i32(what);
        if (id == 0) fail(at, "object id 0");
        if (objects_.find(id)) fail(at, "object id " + std::to_string(id) + " defined twice");
        return id;
    }

    uint8_t primType(const char* what) {
        size_t at = pos_;
        uint8_t t = u8();
        if (primSize(t) < 0) fail(at, std::string("invalid primitive type ") + std::to_string(t) + " in " + what);
        return t;
    }

    // Reads one primitive. Fixed-size types leave their raw bits in the value; Char and Decimal
    // are only stepped over, with bits staying 0, since no member of Map has these types.
    Value readPrim(uint8_t type) {
        Value v;
        v.kind = Value::Prim;
        v.prim = type;
        v.offset = pos_;
        int sz = primSize(type);
        if (sz > 0) {
            v.bits = le(static_cast<size_t>(sz), primName(type));
        } else if (type == PChar) {
            uint8_t lead = u8();
            // The lead byte tells how many bytes follow: below 0x80 none, 110xxxxx one, 1110xxxx
            // two, 11110xxx three. For 0xE2, 0xE2 >> 4 is 14, so two follow; 9 marks a byte that
            // cannot start a character.
            size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 9;
            if (extra == 9) fail(v.offset, "invalid UTF-8 lead byte in Char");
            need(extra, "Char");
            pos_ += extra;
        } else {
            // A Decimal is stored as length-prefixed text, so reading a string moves past it.
            str("Decimal");
        }
        return v;
    }

    // A record standing for a value: a reference, a null, a boxed primitive or an object written in place.
    // `nullRun` receives the length of a null run when runs are allowed (array elements only).
    Value readValue(int depth, int64_t* nullRun) {
        for (;;) {
            size_t at = pos_;
            uint8_t type = u8();
            switch (type) {
                // A library record may stand in front of the value it belongs to; it is taken in
                // and the loop goes on to the actual value.
                case BinaryLibrary: readLibrary(); continue;
                case MemberReference: {
                    Value v;
                    v.kind = Value::Ref;
                    v.offset = at;
                    // The target is not looked up here, since it may be defined further on;
                    // deref() and resolve() report one that never is.
                    v.ref = i32("reference");
                    return v;
                }
                case ObjectNull: {
                    Value v;
                    v.offset = at;
                    return v;
                }
                case ObjectNullMultiple256:
                case ObjectNullMultiple: {
                    // A class member is exactly one value, so readClass() passes no nullRun and a
                    // run there is an error.
                    if (!nullRun) fail(at, "null run outside an array");
                    *nullRun = type == ObjectNullMultiple256 ? int64_t{u8()} : int64_t{count("null run", 0)};
                    Value v;
                    v.offset = at;
                    return v;
                }
                case MemberPrimitiveTyped: {
                    uint8_t t = primType("boxed value");
                    Value v = readPrim(t);
                    // Moves the offset from the number back to the start of its record, in line
                    // with the other cases.
                    v.offset = at;
                    return v;
                }
                default:
                    if (!isObjectRecord(type)) fail(at, "unexpected record type " + std::to_string(type));
                    Value v;
                    v.kind = Value::Ref;
                    v.offset = at;
                    // An object written in place becomes a reference to its own id, so resolve()
                    // sees no difference between it and one defined elsewhere. This is the only
                    // place where the depth grows.
                    v.ref = readObject(type, at, depth + 1);
                    return v;
            }
        }
    }

    ClassInfo readClassInfo() {
        ClassInfo c;
        c.name = str("class name");
        // Each member name needs at least its one-byte length prefix, which bounds the count by
        // the bytes left.
        int32_t n = count("member count", 1);
        c.members.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) c.members.push_back(str("member name"));
        return c;
    }

    // The stream holds the kind bytes of all members first and then, in the same member order, the
    // extra details of those kinds that have any. That is why there are two loops; merging them
    // would read details as kinds.
    void readMemberTypes(ClassInfo& c) {
        c.types.resize(c.members.size());
        need(c.types.size(), "member types");
        for (auto& t : c.types) {
            size_t at = pos_;
            t.kind = u8();
            if (t.kind > BtPrimitiveArray) fail(at, "invalid member kind " + std::to_string(t.kind));
        }
        for (auto& t : c.types) {
            if (t.kind == BtPrimitive || t.kind == BtPrimitiveArray) {
                size_t at = pos_;
                t.prim = primType("member type");
                if (primSize(t.prim) < 0) fail(at, "invalid primitive member type");
            } else if (t.kind == BtSystemClass) {
                // Type names are read only to reach the bytes behind them; the types of objects
                // are checked later by the name of their own class.
                str("type name");
            } else if (t.kind == BtClass) {
                str("type name");
                size_t at = pos_;
                checkLibrary(at, i32("library id"));
            }
        }
    }

    // Without member types in the stream the kinds come from the layouts this game knows.
    void inferMemberTypes(ClassInfo& c, size_t at) {
        c.types.resize(c.members.size());
        bool isMap = c.name == "Map", isList = isListOfMap(c.name);
        for (size_t i = 0; i < c.members.size(); ++i) {
            const std::string& m = c.members[i];
            bool known = false;
            if (isMap) {
                for (const auto& l : MapLayout)
                    if (l.name == m) {
                        c.types[i] = {l.kind, l.prim};
                        known = true;
                    }
            } else if (isList) {
                // The exact kind matters little for _items: readClass() only asks whether a member
                // is BtPrimitive and reads everything else through readValue().
                if (m == "_items") c.types[i] = {BtClass, 0}, known = true;
                if (m == "_size" || m == "_version") c.types[i] = {BtPrimitive, PInt32}, known = true;
            }
            // Without its type the size of the member is unknown, and nothing after it could be
            // read in step.
            if (!known) fail(at, "class " + c.name + " has no member types and its member " + m + " is unknown");
        }
    }

    // Reads an object of a class, either with its class description or, for ClassWithId, with the
    // id of an earlier object whose description it shares. Members are read in the order of that
    // description and stored as one block in values_.
    int32_t readClass(uint8_t type, size_t at, int depth) {
        int32_t id = objectId("object id");
        int classIndex;
        if (type == ClassWithId) {
            size_t metaAt = pos_;
            int32_t meta = i32("metadata id");
            const Object* meta_ = objects_.find(meta);
            if (!meta_ || meta_->kind != Object::Class)
                fail(metaAt, "metadata id " + std::to_string(meta) + " names no earlier class record");
            // Shares the index, so many records of one class need a single ClassInfo.
            classIndex = meta_->classIndex;
        } else {
            ClassInfo c = readClassInfo();
            bool typed = type == SystemClassWithMembersAndTypes || type == ClassWithMembersAndTypes;
            if (typed) readMemberTypes(c);
            if (type == ClassWithMembers || type == ClassWithMembersAndTypes) checkLibrary(pos_, i32("library id"));
            // Runs after the library id has been read, because it takes nothing from the stream
            // and only fills in types.
            if (!typed) inferMemberTypes(c, at);
            // An index and not a pointer, since classes_ may reallocate when a nested record adds
            // a class.
            classIndex = static_cast<int>(classes_.size());
            classes_.push_back(std::move(c));
        }
        // Registered before its members are read, so a record nested inside it that claims the
        // same id is refused by objectId().
        Object& obj = objects_.add(id);
        obj.kind = Object::Class;
        obj.offset = at;
        obj.classIndex = classIndex;
        // `obj` stays valid: nodes of an unordered_map do not move when others are added. Members go through a
        // scratch list of this depth, because records written in place add their own members meanwhile.
        const size_t n = classes_[classIndex].types.size();
        // Each member takes at least one byte, so a class with many members cannot be repeated by
        // a short record without the input to back it.
        need(n, "member values");
        // Nested records work at depth + 1 and leave this list alone; a later record of the same
        // depth clears it once its contents have been copied out.
        auto& scratch = scratchValues_[depth];
        scratch.clear();
        for (size_t i = 0; i < n; ++i) {
            // Copied by value, because reading the member may grow classes_ and move the
            // description.
            MemberType t = classes_[classIndex].types[i];
            scratch.push_back(t.kind == BtPrimitive ? readPrim(t.prim) : readValue(depth, nullptr));
        }
        // Taken only now, after nested records have appended their own members, so this object's
        // members lie next to each other.
        obj.first = static_cast<uint32_t>(values_.size());
        obj.count = static_cast<uint32_t>(n);
        values_.insert(values_.end(), scratch.begin(), scratch.end());
        return id;
    }

    // Fills an object array from values and null runs, keeping only the elements that are not
    // null. In an array of 8, five objects and a run of three move i from 5 to 8, and entries_
    // gains five items with the indexes 0 to 4.
    void readObjectElements(Object& obj, int depth) {
        auto& scratch = scratchEntries_[depth];
        scratch.clear();
        for (int64_t i = 0; i < obj.length;) {
            int64_t run = 0;
            Value v = readValue(depth, &run);
            if (run > 0) {
                // Compared with the room that is left, so i never goes past the length.
                if (run > obj.length - i)
                    fail(v.offset, "null run of " + std::to_string(run) + " passes the end of an array of " +
                                       std::to_string(obj.length));
                i += run;
                continue;
            }
            if (v.kind != Value::Null) scratch.push_back({i, v});
            ++i;
        }
        // As with class members, the block is placed after nested arrays have added theirs.
        obj.first = static_cast<uint32_t>(entries_.size());
        obj.count = static_cast<uint32_t>(scratch.size());
        entries_.insert(entries_.end(), scratch.begin(), scratch.end());
    }

    void readPrimitiveElements(Object& obj) {
        obj.dataOffset = pos_;
        int sz = primSize(obj.prim);
        if (sz > 0) {
            // Done in 64 bits: at most 2^31 - 1 elements of 8 bytes each, which cannot overflow.
            if (static_cast<uint64_t>(obj.length) * static_cast<uint64_t>(sz) > left())
                fail(pos_, std::to_string(obj.length) + " " + primName(obj.prim) + " elements exceed the " +
                               std::to_string(left()) + " bytes left");
            pos_ += static_cast<size_t>(obj.length) * static_cast<size_t>(sz);
        } else {
            // Elements of variable size have to be walked one by one to find the end. Each takes
            // at least one byte, so a length that is too large stops at the end of the input.
            for (int64_t i = 0; i < obj.length; ++i) readPrim(obj.prim);
        }
    }

    // Reads the rest of an object record whose type byte is already consumed, and returns the
    // object's id. at is the position of that byte.
    int32_t readObject(uint8_t type, size_t at, int depth) {
        if (depth > MaxDepth) fail(at, "records nested too deeply");
        switch (type) {
            case ClassWithId:
            case SystemClassWithMembers:
            case ClassWithMembers:
            case SystemClassWithMembersAndTypes:
            case ClassWithMembersAndTypes: return readClass(type, at, depth);
            case BinaryObjectString: {
                int32_t id = objectId("object id");
                // The text is checked for length and dropped; the object remains so that
                // references to it are not reported as undefined.
                str("string");
                Object& obj = objects_.add(id);
                obj.kind = Object::String;
                obj.offset = at;
                return id;
            }
            case ArraySinglePrimitive: {
                int32_t id = objectId("object id");
                int32_t len = count("array length", 0);
                Object& obj = objects_.add(id);
                obj.kind = Object::PrimitiveArray;
                obj.offset = at;
                obj.length = len;
                obj.prim = primType("array");
                readPrimitiveElements(obj);
                return id;
            }
            case ArraySingleObject:
            case ArraySingleString: {
                int32_t id = objectId("object id");
                // Not compared with the bytes left, since the elements may be null runs;
                // readObjectElements() meets the end of the input if too few follow.
                int32_t len = count("array length", 0);
                Object& obj = objects_.add(id);
                obj.kind = Object::ObjectArray;
                obj.offset = at;
                obj.length = len;
                readObjectElements(obj, depth);
                return id;
            }
            case BinaryArray: return readBinaryArray(at, depth);
        }
        fail(at, "unexpected record type " + std::to_string(type));
    }

    // Reads the general array record, with any rank and element kind. Its elements are stored as
    // in the short array records, in one flat sequence, so several dimensions collapse into their
    // product.
    int32_t readBinaryArray(size_t at, int depth) {
        int32_t id = objectId("object id");
        size_t kindAt = pos_;
        uint8_t arrayKind = u8();
        if (arrayKind > 5) fail(kindAt, "invalid array kind " + std::to_string(arrayKind));
        // Four bytes for the length of each dimension.
        int32_t rank = count("array rank", 4);
        if (rank < 1) fail(kindAt + 1, "array rank 0");
        int64_t total = 1;
        for (int32_t r = 0; r < rank; ++r) {
            size_t lenAt = pos_;
            total *= count("array length", 0);
            // Tested after each factor, so total and the next factor both stay below 2^31 and
            // their product fits in 64 bits. Lengths 65536 and 65536 give 4294967296 and fail.
            if (total > INT32_MAX) fail(lenAt, "array holds more than 2^31-1 elements");
        }
        bool offsets = arrayKind >= 3;
        int32_t lowerBound = 0;
        // Joined with OR, the result is 0 only if each lower bound is 0.
        for (int32_t r = 0; offsets && r < rank; ++r) lowerBound |= i32("lower bound");
        MemberType t;
        size_t typeAt = pos_;
        t.kind = u8();
        if (t.kind > BtPrimitiveArray) fail(typeAt, "invalid element kind " + std::to_string(t.kind));
        if (t.kind == BtPrimitive || t.kind == BtPrimitiveArray) t.prim = primType("array element type");
        if (t.kind == BtSystemClass) str("element type name");
        if (t.kind == BtClass) {
            str("element type name");
            checkLibrary(pos_, i32("library id"));
        }
        Object& obj = objects_.add(id);
        obj.offset = at;
        obj.length = total;
        // Other shapes are still read, so the stream stays in step; they are refused only if
        // _items or Fruits points to one.
        obj.singleRank = rank == 1 && (arrayKind == 0 || (arrayKind == 3 && lowerBound == 0));
        if (t.kind == BtPrimitive) {
            obj.kind = Object::PrimitiveArray;
            obj.prim = t.prim;
            readPrimitiveElements(obj);
        } else {
            obj.kind = Object::ObjectArray;
            readObjectElements(obj, depth);
        }
        return id;
    }

    // ---- the object graph ----
    const Object& deref(const Value& v, const char* what) {
        if (v.kind != Value::Ref) fail(v.offset, std::string(what) + " is not an object reference");
        const Object* obj = objects_.find(v.ref);
        if (!obj)
            fail(v.offset, std::string(what) + " refers to object " + std::to_string(v.ref) + ", which is never defined");
        return *obj;
    }

    // Positions of the wanted members in a class, -1 where missing; a name given twice is an error.
    template <size_t N>
    std::array<int, N> memberPositions(const ClassInfo& c, const std::array<std::string_view, N>& names, size_t at) {
        // Returns for each wanted name its index among the class members. The caller decides
        // whether a -1 is an error and must test for it before using the position.
        std::array<int, N> pos;
        pos.fill(-1);
        for (size_t i = 0; i < c.members.size(); ++i)
            for (size_t k = 0; k < N; ++k)
                if (c.members[i] == names[k]) {
                    if (pos[k] >= 0) fail(at, "member " + c.members[i] + " appears twice in class " + c.name);
                    pos[k] = static_cast<int>(i);
                }
        return pos;
    }

    // Insists on the exact type, so an Int16 or a boxed value of another type is refused instead
    // of converted.
    int32_t int32Of(const Value& v, std::string_view what) {
        if (v.kind != Value::Prim || v.prim != PInt32)
            fail(v.offset, std::string(what) + " is not an Int32" +
                               (v.kind == Value::Prim ? std::string(" but a ") + primName(v.prim) : std::string()));
        return static_cast<int32_t>(static_cast<uint32_t>(v.bits));
    }

    // Builds the level list from the tables once the whole stream is read. Each step checks the
    // kind of object before using its fields, and one bad record makes the whole decode fail, so
    // callers never get a partial list. Numbers are taken as they are, with no check of their
    // range.
    std::shared_ptr<MapList> resolve() {
        const Object* rootObj = objects_.find(rootId_);
        // Offset 1 is where the root id stands, right behind the header's type byte.
        if (!rootObj) fail(1, "root object " + std::to_string(rootId_) + " is never defined");
        const Object& root = *rootObj;
        if (root.kind != Object::Class) fail(root.offset, "root object is not a class instance");
        const ClassInfo& listClass = classes_[root.classIndex];
        if (!isListOfMap(listClass.name)) fail(root.offset, "root is " + listClass.name + ", not a list of Map");
        static constexpr std::array<std::string_view, 2> listNames{"_items", "_size"};
        auto lp = memberPositions(listClass, listNames, root.offset);
        if (lp[0] < 0 || lp[1] < 0) fail(root.offset, "list record lacks _items or _size");
        // The pointer holds because values_ no longer grows in this phase.
        const Value* rootMembers = values_.data() + root.first;
        int32_t size = int32Of(rootMembers[lp[1]], "_size");
        if (size < 0) fail(rootMembers[lp[1]].offset, "negative _size " + std::to_string(size));
        auto maps = std::make_shared<MapList>();
        const Value& itemsRef = rootMembers[lp[0]];
        // A list without an array is accepted only as an empty one.
        if (itemsRef.kind == Value::Null) {
            if (size != 0) fail(itemsRef.offset, "_items is null but _size is " + std::to_string(size));
            return maps;
        }
        const Object& items = deref(itemsRef, "_items");
        if (&items == &root) fail(itemsRef.offset, "_items refers back to the list (cycle)");
        if (items.kind != Object::ObjectArray || !items.singleRank)
            fail(items.offset, "_items is not a one-dimensional array of objects");
        // The array may be longer than the list: with a length of 8 and a _size of 5, slots 5 to 7
        // are spare and ignored.
        if (items.length < size)
            fail(items.offset, "_items capacity " + std::to_string(items.length) + " is below _size " +
                                   std::to_string(size));
        // Entries are sorted by index with nulls left out, so a list without gaps has entry k at
        // index k. If slot 2 is null, the third entry has index 3, not 2, and record 2 is
        // reported. The record loop below relies on this when it indexes entries_ by k.
        for (int32_t k = 0; k < size; ++k)
            if (static_cast<uint32_t>(k) >= items.count || entries_[items.first + k].index != k)
                fail(items.offset, "record " + std::to_string(k) + " of the list is null");

        maps->reserve(static_cast<size_t>(size));
        static constexpr std::array<std::string_view, 11> mapNames{"Level", "TargetScore", "LimitTime", "Fruits",
                                                                   "Freeze", "Power1", "Power2", "Power3",
                                                                   "Stars", "Locked", "HightScore"};
        // Member positions by class index, so records that share a class have their names compared
        // only once.
        std::unordered_map<int, std::array<int, 11>> layouts;
        for (int32_t k = 0; k < size; ++k) {
            const Value& ref = entries_[items.first + k].value;
            auto what = [k] { return "record " + std::to_string(k); };
            if (ref.kind != Value::Ref) fail(ref.offset, what() + " is not an object");
            const Object* recObj = objects_.find(ref.ref);
            if (!recObj)
                fail(ref.offset, what() + " refers to object " + std::to_string(ref.ref) + ", which is never defined");
            const Object& rec = *recObj;
            if (&rec == &root || &rec == &items) fail(ref.offset, what() + " refers back to its list (cycle)");
            // The kind is tested first because classIndex is -1 for objects that are not class
            // instances.
            if (rec.kind != Object::Class || classes_[rec.classIndex].name != "Map")
                fail(rec.offset, what() + " is not a Map" +
                                     (rec.kind == Object::Class ? " but a " + classes_[rec.classIndex].name : ""));
            auto lit = layouts.find(rec.classIndex);
            if (lit == layouts.end()) {
                auto pos = memberPositions(classes_[rec.classIndex], mapNames, rec.offset);
                for (size_t m = 0; m < pos.size(); ++m)
                    if (pos[m] < 0) fail(rec.offset, "class Map lacks member " + std::string(mapNames[m]));
                lit = layouts.emplace(rec.classIndex, pos).first;
            }
            const auto& pos = lit->second;
            // m is the index in mapNames; pos turns it into the member's place in this class, so
            // the numbers below have to follow the order of mapNames.
            auto member = [&](int m) -> const Value& { return values_[rec.first + pos[m]]; };
            auto map = std::make_shared<Map>();
            map->Level = int32Of(member(0), "Level");
            map->TargetScore = int32Of(member(1), "TargetScore");
            const Value& limit = member(2);
            if (limit.kind != Value::Prim || limit.prim != PSingle) fail(limit.offset, "LimitTime is not a Single");
            uint32_t bits = static_cast<uint32_t>(limit.bits);
            // Copies the bit pattern; a cast would convert the integer to a number instead.
            std::memcpy(&map->LimitTime, &bits, 4);
            readFruits(member(3), *map, root, items, rec);
            map->Freeze = int32Of(member(4), "Freeze");
            map->Power1 = int32Of(member(5), "Power1");
            map->Power2 = int32Of(member(6), "Power2");
            map->Power3 = int32Of(member(7), "Power3");
            map->Stars = int32Of(member(8), "Stars");
            const Value& locked = member(9);
            if (locked.kind != Value::Prim || locked.prim != PBoolean) fail(locked.offset, "Locked is not a Boolean");
            // Any byte other than 0 counts as true.
            map->Locked = locked.bits != 0;
            map->HightScore = int32Of(member(10), "HightScore");
            maps->push_back(std::move(map));
        }
        return maps;
    }

    void readFruits(const Value& v, Map& map, const Object& root, const Object& items, const Object& rec) {
        if (v.kind == Value::Null) fail(v.offset, "Fruits is null");
        const Object& arr = deref(v, "Fruits");
        if (&arr == &root || &arr == &items || &arr == &rec) fail(v.offset, "Fruits refers back to its owner (cycle)");
        if (arr.kind != Object::PrimitiveArray || arr.prim != PInt32 || !arr.singleRank)
            fail(arr.offset, "Fruits is not a one-dimensional Int32 array");
        // The Map constructor gives Fruits five elements and the loop below writes to them by
        // index, so the count has to match.
        if (arr.length != 5) fail(arr.offset, "Fruits holds " + std::to_string(arr.length) + " kinds, not 5");
        for (size_t i = 0; i < 5; ++i) {
            // readPrimitiveElements() has already checked that the whole array lies inside the
            // input. The number is built from single bytes because its position need not be
            // aligned.
            const uint8_t* q = p_ + arr.dataOffset + 4 * i;
            map.Fruits[i] = static_cast<int32_t>(uint32_t{q[0]} | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16 |
                                                 uint32_t{q[3]} << 24);
        }
    }

    // Not owned: the caller's bytes have to live as long as the parser.
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    int32_t rootId_ = 0;
    std::unordered_map<int32_t, bool> libraries_;
    ObjectTable objects_;
    std::vector<Value> values_;
    std::vector<ArrayEntry> entries_;
    // One list per depth; readObject() refuses depths above MaxDepth, so the index stays in range.
    std::array<std::vector<Value>, MaxDepth + 2> scratchValues_;
    std::array<std::vector<ArrayEntry>, MaxDepth + 2> scratchEntries_;
    std::vector<ClassInfo> classes_;
};

}  // namespace

// Returns the records or, for malformed input, nullptr; an empty list is a valid result and not an
// error. error may be null and is written only on failure.
std::shared_ptr<MapList> NrbfReader::decode(std::span<const uint8_t> bytes, NrbfError* error) {
    // Value keeps offsets in 32 bits, so larger inputs are turned away before parsing starts.
    if (bytes.size() > INT32_MAX) {
        if (error) *error = {0, "input larger than 2 GiB"};
        return nullptr;
    }
    try {
        return Parser(bytes).run();
    } catch (const Failure& f) {
        if (error) *error = f.error;
        return nullptr;
    }
}
