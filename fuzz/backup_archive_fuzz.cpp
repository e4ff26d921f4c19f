// The restore's check of an archive (Backup::checkArchive): names, member
// kinds, stated and unpacked sizes against the limit, every byte read
// through libarchive, without unpacking anything to disk.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "backup/Backup.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray zip = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Backup::checkArchive(zip, 16 << 20, size % 2 == 0);
    } catch (const DayvaneError &) { }
    return 0;
}
