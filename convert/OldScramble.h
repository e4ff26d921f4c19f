#pragma once
// The byte substitution with which the previous version of the program
// scrambled its password record and the lines of its month files.
//
// A key text K picks a permutation of the 94 bytes 32 (space) to 125 ('}'):
// the plain alphabet P holds them in ascending order, the cipher alphabet C
// is P with byte 0x81 in the place of the space, shuffled by 500 swaps drawn
// from a linear congruential generator seeded with the sum of K's bytes.
// Plain byte P[i] is stored as C[i], so a scrambled text never holds a space.
// Bytes outside the alphabets ('~', control bytes, bytes from 0x80 up except
// 0x81 in scrambled text) cannot be carried and are dropped.
//
// The generator and the fixed key text of the password record must equal
// those of the previous version's writer; data scrambled under other values
// cannot be read. They can never change.

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QByteArrayView>

namespace OldScramble {

// Multiplier of the generator (Knuth's MMIX constant).
inline constexpr std::uint64_t kGeneratorMultiplier = 6364136223846793005ULL;
inline constexpr std::uint64_t kGeneratorIncrement = 1;
// Key text of the old password record "Dayvane\Sys"/"OnTop".
inline constexpr char kPasswordKeyText[] = "K7dQ#pLz";
static_assert(sizeof(kPasswordKeyText) == 9, "the key text has 8 characters");

inline constexpr int kAlphabetSize = 94;
inline constexpr unsigned char kFirstPlainByte = 32; // space
inline constexpr unsigned char kSpaceStandIn = 0x81; // takes the space's place in C
inline constexpr int kShuffleSwaps = 500;

// The run-time library's generator of the old build: a 64-bit state, each
// draw state = state * M + 1 (mod 2^64), giving the high 32 bits of the new
// state with the top bit cleared.
class LegacyRandom {
public:
    // The low 32 bits of the state take the seed's bits, the high 32 bits are 0.
    explicit LegacyRandom(std::int32_t seed) : m_state(std::uint32_t(seed)) { }
    std::uint32_t next();                                      // 0 .. 2^31 - 1
    std::uint32_t next(std::uint32_t n) { return next() % n; } // a draw modulo n

private:
    std::uint64_t m_state;
};

struct SubstitutionTable {
    std::array<unsigned char, kAlphabetSize> plain{};  // P
    std::array<unsigned char, kAlphabetSize> cipher{}; // C
};

// The alphabets of key text K (any bytes; each counts as a signed 8-bit value
// in the seed).
SubstitutionTable BuildSubstitutionTable(QByteArrayView key);

// The plain text of a scrambled one: each byte C[i] becomes P[i], every other
// byte is dropped. An empty key gives the text unchanged. When dropped is
// given, the count of dropped bytes is added to it.
QByteArray DescrambleText(QByteArrayView key, QByteArrayView text, qint64 *dropped = nullptr);

// The exact inverse, as the old writer scrambled: each byte P[i] becomes C[i];
// bytes outside P are dropped, since the old format has no way to hold them.
// An empty key gives the text unchanged.
QByteArray ScrambleText(QByteArrayView key, QByteArrayView text);

} // namespace OldScramble
