#pragma once
// The commands of dayvane-records, one function each (see RecordsTool.h).

#include "RecordsTool.h"

namespace RecordsTool {

int runList(Invocation &inv);
int runGet(Invocation &inv);
int runPut(Invocation &inv);
int runDelete(Invocation &inv);
int runFind(Invocation &inv);
int runRekey(Invocation &inv);
int runSalvage(Invocation &inv);
int runRtfText(Invocation &inv);
int runRtfRewrite(Invocation &inv);

// The value formats of `get --as`, one function each; the command looks the
// format up by name. `record` holds the value's unscrambled bytes.
struct ValueFormat {
    const char *name;
    int (*print)(Invocation &inv, const QByteArray &record);
};
const QList<ValueFormat> &valueFormats();

// `get --as text`: the plain text of an RTF record, a newline after each
// paragraph.
int printRtfText(Invocation &inv, const QByteArray &record);

} // namespace RecordsTool
