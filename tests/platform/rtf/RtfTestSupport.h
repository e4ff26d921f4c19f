/*
 * Turns a QTextDocument into text lines, one per paragraph, so that tests can compare two
 * documents with plain string equality. Each line holds the paragraph's alignment, margins,
 * spacing and list, then each run's resolved font, colours, script position and link.
 * blockSignature and charSignature build the two halves, and documentSignature joins them block by
 * block. fixtures and readFile supply the RTF inputs under the data directory.
 */
#pragma once
// Helpers of the rich-text tests: fixture files and a readable signature of a
// document's effective formats, so two documents compare as the user sees them.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace RtfTest {

inline QString dataDir()
{
    // Joins the build's compile-time data root with the rtf folder; every fixture path is relative
    // to this.
    return QStringLiteral(DAYVANE_TEST_DATA "/rtf");
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so callers must tell an empty file from a
    // failed read themselves.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every .rtf under tests/data/rtf, sorted, relative to dataDir().
inline QStringList fixtures()
{
    QStringList files;
    QDirIterator it(dataDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dataDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

inline QString charSignature(const QTextCharFormat &f, const QFont &defaultFont)
{
    // Resolving against the document's default font fills in whatever the format leaves unset, so
    // a run without its own family or size signs as it is shown.
    const QFont font = f.font().resolve(defaultFont);
    const QStringList families = font.families();
    qreal size = font.pointSizeF();
    // A font sized in pixels has no point size; 0.75 points per pixel converts at 96 dpi, so 16 px
    // signs as 12.
    if (size <= 0)
        size = font.pixelSize() * 0.75;
    QString s = (families.isEmpty() ? font.family() : families.first()) + QLatin1Char(' ') + QString::number(size);
    // Any weight above Medium, such as DemiBold or Bold, counts as bold.
    if (font.weight() > QFont::Medium)
        s += QStringLiteral(" bold");
    if (font.italic())
        s += QStringLiteral(" italic");
    if (font.underline())
        s += QStringLiteral(" underline");
    if (font.strikeOut())
        s += QStringLiteral(" strike");
    if (f.foreground().style() != Qt::NoBrush)
        s += QStringLiteral(" fg=") + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush)
        s += QStringLiteral(" bg=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += QStringLiteral(" super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += QStringLiteral(" sub");
    if (f.isAnchor() && !f.anchorHref().isEmpty())
        s += QStringLiteral(" href=") + f.anchorHref();
    return s;
}

inline QString blockSignature(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    QString s = (a & Qt::AlignRight) ? QStringLiteral("right")
        : (a & Qt::AlignHCenter)     ? QStringLiteral("centre")
        : (a & Qt::AlignJustify)     ? QStringLiteral("justify")
                                     : QStringLiteral("left");
    // Rounds to one decimal so that small conversion errors don't change the signature: 47.96
    // gives 48.
    auto num = [](qreal v) { return QString::number(qRound(v * 10) / 10.0); };
    if (f.leftMargin())
        s += QStringLiteral(" left=") + num(f.leftMargin());
    if (f.rightMargin())
        s += QStringLiteral(" right=") + num(f.rightMargin());
    if (f.textIndent())
        s += QStringLiteral(" first=") + num(f.textIndent());
    if (f.topMargin())
        s += QStringLiteral(" before=") + num(f.topMargin());
    if (f.bottomMargin())
        s += QStringLiteral(" after=") + num(f.bottomMargin());
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        s += QStringLiteral(" line=%1/%2").arg(f.lineHeightType()).arg(num(f.lineHeight()));
    if (const QTextList *l = b.textList()) {
        const QTextListFormat lf = l->format();
        s += QStringLiteral(" list=%1/%2").arg(lf.style()).arg(lf.indent());
        // Numbered styles lie between ListDecimal and ListUpperRoman among the enum's negative
        // values, so only they add the prefix and suffix around '#'.
        if (lf.style() <= QTextListFormat::ListDecimal && lf.style() >= QTextListFormat::ListUpperRoman)
            s += QLatin1Char(' ') + lf.numberPrefix() + QLatin1Char('#') + lf.numberSuffix();
    }
    return s;
}

// One line per paragraph: its format, then its text in runs of one effective
// character format ("[format]text").
inline QStringList documentSignature(const QTextDocument &doc)
{
    QStringList lines;
    const QFont def = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = blockSignature(b) + QStringLiteral(" |");
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString sig = charSignature(frag.charFormat(), def);
            // Adjacent fragments with equal signatures merge into one run, so splits the user
            // cannot see don't make documents differ.
            if (sig != last)
                line += QStringLiteral("[") + sig + QStringLiteral("]");
            last = sig;
            line += frag.text();
        }
        // An empty paragraph (length 1, only its separator) has no fragments, so its block
        // character format is signed instead and empty lines still compare by format.
        if (b.length() == 1)
            line += QStringLiteral("[") + charSignature(b.charFormat(), def) + QStringLiteral("]");
        lines << line;
    }
    return lines;
}

} // namespace RtfTest
