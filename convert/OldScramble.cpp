#include "convert/OldScramble.h"

#include <utility>

namespace OldScramble {

std::uint32_t LegacyRandom::next()
{
    m_state = m_state * kGeneratorMultiplier + kGeneratorIncrement; // wraps modulo 2^64
    return std::uint32_t(m_state >> 32) & 0x7fffffffu;
}

SubstitutionTable BuildSubstitutionTable(QByteArrayView key)
{
    // The old build summed the key's bytes as signed chars into a signed
    // 32-bit total; the sum wraps like its integer did (it cannot overflow
    // for any key shorter than 16 million bytes, but stays defined beyond).
    std::uint32_t sum = 0;
    for (const char c : key)
        sum += std::uint32_t(std::int32_t(static_cast<signed char>(c)));
    LegacyRandom random{static_cast<std::int32_t>(sum)};

    SubstitutionTable table;
    for (int i = 0; i < kAlphabetSize; ++i)
        table.plain[size_t(i)] = table.cipher[size_t(i)] = static_cast<unsigned char>(kFirstPlainByte + i);
    table.cipher[0] = kSpaceStandIn;
    for (int n = 0; n < kShuffleSwaps; ++n) {
        const std::uint32_t j = random.next(kAlphabetSize);
        const std::uint32_t k = random.next(kAlphabetSize);
        std::swap(table.cipher[j], table.cipher[k]);
    }
    return table;
}

namespace {

// Byte -> alphabet position, -1 for bytes outside the alphabet.
std::array<int, 256> positions(const std::array<unsigned char, kAlphabetSize> &alphabet)
{
    std::array<int, 256> at;
    at.fill(-1);
    for (int i = 0; i < kAlphabetSize; ++i)
        at[alphabet[size_t(i)]] = i;
    return at;
}

QByteArray substitute(const std::array<unsigned char, kAlphabetSize> &from,
                      const std::array<unsigned char, kAlphabetSize> &to, QByteArrayView text, qint64 *dropped)
{
    const std::array<int, 256> at = positions(from);
    QByteArray result;
    result.reserve(text.size());
    for (const char c : text) {
        const int i = at[static_cast<unsigned char>(c)];
        if (i >= 0)
            result.append(char(to[size_t(i)]));
        else if (dropped)
            ++*dropped;
    }
    return result;
}

} // namespace

QByteArray DescrambleText(QByteArrayView key, QByteArrayView text, qint64 *dropped)
{
    if (key.isEmpty())
        return text.toByteArray();
    const SubstitutionTable table = BuildSubstitutionTable(key);
    return substitute(table.cipher, table.plain, text, dropped);
}

QByteArray ScrambleText(QByteArrayView key, QByteArrayView text)
{
    if (key.isEmpty())
        return text.toByteArray();
    const SubstitutionTable table = BuildSubstitutionTable(key);
    return substitute(table.plain, table.cipher, text, nullptr);
}

} // namespace OldScramble
