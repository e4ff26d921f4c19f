// libFuzzer target for the INI reader: crashes, hangs, leaks, and that every
// section and key it lists can be looked up again by the name it gives.

#include "platform/ini/IniFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &section, const QString &key)
{
    std::fprintf(stderr, "%s: [%s] %s\n", what, section.toUtf8().constData(), key.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const IniFile ini = IniFile::fromBytes(bytes);
    for (const QString &section : ini.sections()) {
        if (!ini.sectionExists(section))
            fail("listed section not found", section, {});
        for (const QString &key : ini.keys(section)) {
            if (!ini.value(section, key))
                fail("listed key not found", section, key);
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, -7);
        }
    }
    (void)IniFile::toInteger(bytes.left(64), 0);
    return 0;
}
