#pragma once
// Byte layout of a record file. See doc/record-file.md for the format note.
//
// A record file is zero or more records laid end to end:
//   offset  0, 4 bytes  Marker    signed 32-bit little-endian, always 274 (0x112)
//   offset  4, 36 bytes Section   name bytes, NUL-terminated when shorter than 36
//   offset 40, 36 bytes Ident     same encoding as Section
//   offset 76, 4 bytes  DataSize  signed 32-bit little-endian count of data bytes
//   offset 80, DataSize bytes     the value
// Header (80 bytes) and data are each scrambled as their own buffer.

#include <cstdint>

#include <QByteArray>

namespace RecordFormat {

constexpr std::int32_t kMarker = 274;
constexpr int kMarkerSize = 4;
constexpr int kNameSize = 36;
constexpr int kSizeFieldSize = 4;
constexpr int kSectionOffset = kMarkerSize;                   // 4
constexpr int kIdentOffset = kSectionOffset + kNameSize;      // 40
constexpr int kDataSizeOffset = kIdentOffset + kNameSize;     // 76
constexpr int kHeaderSize = kDataSizeOffset + kSizeFieldSize; // 80

// The key of every file that is not a data file (the settings file
// calstore.dat above all). It must never change: files written under it by any
// build are read with it.
constexpr char kDefaultKey[] = "Dv7Qm2Rk9Lw4Xt8Hn3Bz6Pc5Jy1Gs";
static_assert(sizeof(kDefaultKey) - 1 == 29, "the default key has 29 characters");

// Scrambles or unscrambles (the same XOR) bytes [offset, offset + count) of
// one header or one record's data, given at bytes: the buffer's first byte
// stays as it is, byte i after it takes key byte (i - 1) modulo the key's
// length. An empty key leaves the bytes alone. A reader that takes a
// record's data in pieces passes each piece's offset.
inline void scramble(char *bytes, std::int64_t count, std::int64_t offset, const QByteArray &key)
{
    const qsizetype length = key.size();
    if (length == 0)
        return;
    const char *k = key.constData();
    std::int64_t i = 0;
    if (offset == 0) {
        i = 1; // the first byte is never scrambled
        offset = 1;
    }
    qsizetype keyPos = static_cast<qsizetype>((offset - 1) % length);
    for (; i < count; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ k[keyPos]);
        if (++keyPos == length)
            keyPos = 0;
    }
}

} // namespace RecordFormat
