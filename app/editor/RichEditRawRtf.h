#pragma once
// TRichEditRawRtf: a rich edit whose content, or selection, streams out as raw
// RTF and streams in from RTF, and which copies its RTF into another rich
// edit. Copying a whole control into the empty selection at the end of
// another appends it with its formatting, and the destination's caret then
// stands after the copy. The report view is one; reports themselves are built
// without widgets (core/search/ReportBuilder.h).
//
// The RTF is the codec's (platform/rtf/RtfCodec.h); the free functions below
// do the same for any QTextEdit, such as the entry, notes and to-do editors.

#include <QTextEdit>

class QIODevice;

class TRichEditRawRtf : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // Writes the content, or only the selection, to stream at its current
    // position: RTF, or in text mode UTF-8 plain text with "\n" between
    // paragraphs. Pictures are always written and OLE objects never, so
    // noObjects changes nothing;
    // plainRtf (no language-specific control words) is what the writer always
    // does. Throws EOutOfResources "Failed to save stream." when stream is not
    // open for writing or takes fewer bytes than written.
    void SaveRawRtf(QIODevice &stream, bool selectionOnly, bool textMode, bool noObjects, bool plainRtf);

    // Reads RTF from the stream's current position to its end and replaces
    // the whole content (caret at the start afterwards) or only the selection
    // (inserted at the caret when nothing is selected; caret after the
    // inserted text afterwards). Data that is not RTF is read as plain text.
    // Throws EOutOfResources "Failed to load stream." when stream is not open
    // for reading or a read fails.
    void LoadRawRtf(QIODevice &stream, bool selectionOnly, bool plainRtf);

    // Saves this control's content (or selection) as RTF into memory and loads
    // it into destination, replacing its content or its selection. Errors as
    // in SaveRawRtf and LoadRawRtf.
    void CopyRawRtf(QTextEdit &destination, bool sourceSelectionOnly, bool intoDestinationSelection);
};

// The operations above for any QTextEdit.
void saveRawRtf(const QTextEdit &edit, QIODevice &stream, bool selectionOnly, bool textMode);
void loadRawRtf(QTextEdit &edit, QIODevice &stream, bool selectionOnly);
