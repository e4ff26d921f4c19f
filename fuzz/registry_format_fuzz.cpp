// libFuzzer target for the registry file parser. Besides crashes, hangs and
// leaks it checks the format's promise: whatever the parser accepts, the
// writer turns into a file that parses again to the same tree, so a write
// never leaves a file that the next read refuses.

#include "platform/registry/RegistryFormat.h"
#include "platform/registry/RegistryTree.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QString kRoot = QStringLiteral("HKEY_LOCAL_MACHINE");

[[noreturn]] void fail(const char *what, const QByteArray &a, const QByteArray &b)
{
    std::fprintf(stderr, "%s\n--- a (%lld)\n%s\n--- b (%lld)\n%s\n", what, (long long)a.size(), a.constData(),
                 (long long)b.size(), b.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<RegistryNode> tree;
    try {
        tree = RegistryFormat::parse(bytes, kRoot);
    } catch (const RegistryFormat::ParseError &) {
        return 0;
    }
    const QByteArray written = RegistryFormat::serialize(*tree, kRoot);
    std::unique_ptr<RegistryNode> back;
    try {
        back = RegistryFormat::parse(written, kRoot);
    } catch (const RegistryFormat::ParseError &e) {
        fail(qPrintable(QStringLiteral("written file does not parse (line %1: %2)").arg(e.line).arg(e.reason)), bytes,
             written);
    }
    const QByteArray again = RegistryFormat::serialize(*back, kRoot);
    if (again != written)
        fail("written file reads back as another tree", written, again);
    return 0;
}
