#include "platform/rtf/RtfCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace RtfCodePage {

int fromCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;   // ANSI
    case 2: return 1252;   // Symbol: glyph bytes, read as their Latin-1 look-alikes
    case 77: return 10000; // Mac Roman
    case 128: return 932;  // Shift-JIS
    case 129: return 949;  // Hangul
    case 130: return 1361; // Johab
    case 134: return 936;  // GB2312 / GBK
    case 136: return 950;  // Big5
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 163: return 1258; // Vietnamese
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 204: return 1251; // Cyrillic
    case 222: return 874;  // Thai
    case 238: return 1250; // Eastern Europe
    case 254: return 437;  // PC 437
    case 255: return 850;  // OEM
    default: return 0;     // 1 (default) and anything unknown: the document's code page
    }
}

int toCharset(int codePage)
{
    switch (codePage) {
    case 932: return 128;
    case 949: return 129;
    case 936: return 134;
    case 950: return 136;
    case 1253: return 161;
    case 1254: return 162;
    case 1258: return 163;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1251: return 204;
    case 874: return 222;
    case 1250: return 238;
    default: return 0;
    }
}

namespace {

bool isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

QByteArray icuName(int codePage)
{
    switch (codePage) {
    case 932: return "windows-31j"; // Shift-JIS with the NEC and IBM extensions
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5"; // ICU maps this to Microsoft's code page 950
    case 10000: return "macintosh";
    case 437: return "ibm-437";
    case 850: return "ibm-850";
    case 866: return "cp866";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

// What a code page is, learned once for the whole program: whether ICU has
// it, whether it takes two bytes a character, and for a single-byte page the
// characters of bytes 0x80 to 0xFF. Opening an ICU converter costs far more
// than decoding a diary entry, and a search meets the same code pages in
// every entry on every thread.
struct Facts {
    int codePage = 0;
    bool valid = false;
    bool doubleByte = false;
    std::array<char16_t, 128> high{}; // single-byte code pages: 0x80..0xFF
};

// The converters of a code page on one thread (an ICU converter is used by
// one thread at a time), opened when first needed.
struct Converters {
    int codePage = 0;
    std::unique_ptr<QStringDecoder> decoder;
    std::unique_ptr<QStringEncoder> encoder;
};

const Facts &learn(int codePage)
{
    // Kept to the program's end, past every static destructor: threads may
    // still hold what it handed out.
    static std::mutex mutex;
    static auto *const known = new std::vector<std::unique_ptr<const Facts>>; // only grows
    std::lock_guard lock(mutex);
    for (const auto &f : *known) {
        if (f->codePage == codePage)
            return *f;
    }
    auto f = std::make_unique<Facts>();
    f->codePage = codePage;
    if (codePage > 0) {
        QStringDecoder decoder(icuName(codePage).constData(), QStringDecoder::Flag::Stateless);
        f->valid = decoder.isValid();
        f->doubleByte = f->valid && isDoubleByte(codePage);
        if (f->valid && !f->doubleByte) {
            for (int b = 0x80; b <= 0xff; ++b) {
                const char byte = char(b);
                const QString s = decoder(QByteArrayView(&byte, 1));
                f->high[size_t(b - 0x80)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xfffd);
            }
        }
    }
    known->push_back(std::move(f));
    return *known->back();
}

const Facts &facts(int codePage)
{
    // The thread's own list first: no lock for a code page it has met.
    thread_local std::vector<const Facts *> met;
    thread_local const Facts *last = nullptr;
    if (last && last->codePage == codePage)
        return *last;
    for (const Facts *f : met) {
        if (f->codePage == codePage)
            return *(last = f);
    }
    last = &learn(codePage);
    met.push_back(last);
    return *last;
}

Converters &converters(int codePage)
{
    thread_local std::vector<std::unique_ptr<Converters>> open;
    for (auto &c : open) {
        if (c->codePage == codePage)
            return *c;
    }
    auto c = std::make_unique<Converters>();
    c->codePage = codePage;
    open.push_back(std::move(c));
    return *open.back();
}

QStringDecoder &decoderOf(int codePage)
{
    Converters &c = converters(codePage);
    if (!c.decoder)
        c.decoder = std::make_unique<QStringDecoder>(icuName(codePage).constData(), QStringDecoder::Flag::Stateless);
    return *c.decoder;
}

} // namespace

bool isSupported(int codePage)
{
    return facts(codePage).valid;
}

void decodeAppend(int codePage, QByteArrayView bytes, QString &out)
{
    const Facts *f = &facts(codePage);
    if (!f->valid)
        f = &facts(1252);
    if (f->doubleByte) {
        bool ascii = true;
        for (char b : bytes) {
            if (uchar(b) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            out.append(QLatin1StringView(bytes.data(), bytes.size()));
        else
            out.append(decoderOf(f->codePage)(bytes));
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    for (char b : bytes) {
        const uchar u = uchar(b);
        *dst++ = u < 0x80 ? char16_t(u) : f->high[u - 0x80];
    }
}

QByteArray encodeChar(int codePage, char32_t ch)
{
    if (!facts(codePage).valid)
        return {};
    Converters &c = converters(codePage);
    if (!c.encoder) {
        c.encoder = std::make_unique<QStringEncoder>(icuName(codePage).constData(), QStringEncoder::Flag::Stateless);
    }
    if (!c.encoder->isValid())
        return {};
    const QString text = QString::fromUcs4(&ch, 1);
    QByteArray bytes = (*c.encoder)(text);
    // ICU substitutes unmappable characters; only an exact round trip counts.
    QString back;
    decodeAppend(codePage, bytes, back);
    if (back != text)
        return {};
    return bytes;
}

} // namespace RtfCodePage
