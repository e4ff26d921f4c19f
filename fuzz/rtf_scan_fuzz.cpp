// libFuzzer target for the search scanner: on any input it must give exactly
// the characters of the full reader's extraction, or leave the input to it.

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfParser.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::unique_ptr<QCoreApplication> app(new QCoreApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString scanned;
    if (!RtfParse::scanPlainText(bytes, scanned))
        return 0;
    const QString parsed = rtfPlainText(bytes);
    if (scanned != parsed) {
        qsizetype at = 0;
        while (at < scanned.size() && at < parsed.size() && scanned.at(at) == parsed.at(at))
            ++at;
        std::fprintf(stderr, "scanner and reader differ at %lld\n--- scanner (%lld)\n%s\n--- reader (%lld)\n%s\n",
                     (long long)at, (long long)scanned.size(), scanned.toUtf8().constData(), (long long)parsed.size(),
                     parsed.toUtf8().constData());
        std::abort();
    }
    return 0;
}
