/*
 * Walks every fragment of every block and asks change about each image fragment, recording its
 * range and new format. The formats are set afterwards through a cursor over each recorded range.
 */
#include "core/diary/DocumentPictures.h"

#include <vector>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace DocumentPictures {

void changeEach(QTextDocument &document, const Change &change)
{
    struct Changed {
        int from, to;
        QTextImageFormat format;
    };
    std::vector<Changed> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            if (std::optional<QTextImageFormat> format = change(fragment.charFormat().toImageFormat()))
                changes.push_back({fragment.position(), fragment.position() + fragment.length(), *format});
        }
    }
    // Setting a character format leaves positions unchanged, so ranges recorded before the first
    // change still hold for the later ones.
    for (const Changed &c : changes) {
        QTextCursor cursor(&document);
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(c.format);
    }
}

} // namespace DocumentPictures
