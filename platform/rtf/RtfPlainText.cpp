// The plain text of RTF without a document, as the full parser reads it
// (RtfSearchText.cpp has the faster scanner Find uses). QtCore only (library
// dv_rtf_scan), so the tools that only search or print text load no GUI
// libraries.

#include "platform/rtf/RtfCodec.h"
#include "platform/rtf/RtfParser.h"

#include <algorithm>
#include <climits>

using namespace RtfParse;

namespace {

class TextSink final : public Sink {
public:
    explicit TextSink(QChar separator) : m_separator(separator) { }
    void text(const QString &text, const CharState &) override { m_text += text; }
    void startBlock(const CharState &) override { m_text += m_separator; }
    void finishBlock(const ParaInfo &, const CharState &) override { }
    void finishLast(const ParaInfo &, const CharState &) override { }
    void picture(const Picture &, const CharState &) override { m_text += QChar(QChar::ObjectReplacementCharacter); }
    QString m_text;
    QChar m_separator;
};

class CountSink final : public Sink {
public:
    void text(const QString &text, const CharState &) override { m_count += text.size(); }
    void startBlock(const CharState &) override { ++m_count; }
    void finishBlock(const ParaInfo &, const CharState &) override { }
    void finishLast(const ParaInfo &, const CharState &) override { }
    void picture(const Picture &, const CharState &) override { ++m_count; }
    qsizetype m_count = 0;
};

} // namespace

bool isRtf(QByteArrayView data)
{
    return data.startsWith("{\\rtf");
}

QString rtfPlainText(QByteArrayView data, RtfBreaks breaks)
{
    TextSink sink(breaks == RtfBreaks::Raw ? QChar(QChar::ParagraphSeparator) : QChar(u'\n'));
    parse(data, sink, false);
    if (breaks == RtfBreaks::Newlines) {
        sink.m_text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        // Pictures hold a position in the document, but are no text.
        sink.m_text.remove(QChar(QChar::ObjectReplacementCharacter));
    }
    return sink.m_text;
}

int entryTextLength(QByteArrayView data)
{
    CountSink sink;
    parse(data, sink, false);
    return int(std::min<qsizetype>(sink.m_count, INT_MAX));
}
