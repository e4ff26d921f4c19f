#pragma once
// Windows code pages of RTF text: which code page a \fcharset means, and fast
// decoding of \'hh bytes in that code page.

#include <QByteArrayView>
#include <QString>

namespace RtfCodePage {

// The code page that \fcharsetN selects; 0 when the charset means "the
// document's code page" (\fcharset1, unknown charsets).
int fromCharset(int charset);

// The \fcharset value that announces a code page (0 for 1252 and unknown ones).
int toCharset(int codePage);

// True when text in this code page can be decoded on this system.
bool isSupported(int codePage);

// Appends the text of bytes in the given code page to out. Two-byte code pages
// (932, 936, 949, 950) need complete lead/trail pairs: callers collect a whole
// run first. Unsupported code pages decode as 1252. A lead byte without its
// trail byte at the end of the run is dropped.
void decodeAppend(int codePage, QByteArrayView bytes, QString &out);

// The bytes of one character in the code page, or an empty array when the code
// page cannot encode it (or has no decoder here).
QByteArray encodeChar(int codePage, char32_t ch);

} // namespace RtfCodePage
