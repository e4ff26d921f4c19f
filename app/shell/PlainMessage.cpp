/*
 * Shows a modal OK-only message box with its text as plain text, or, when a test has set a sink,
 * hands the caption and text to that sink instead, so that no box appears.
 */
#include "PlainMessage.h"

#include <QMessageBox>


namespace PlainMessage {

namespace {
Sink &sink()
{
    // A function-local static: made at the first call and shared by setSink and show.
    static Sink s;
    return s;
}
} // namespace

void setSink(Sink s)
{
    sink() = std::move(s);
}

void show(const QString &caption, const QString &text, Icon icon)
{
    if (sink()) {
        sink()(caption, text);
        return;
    }
    const QMessageBox::Icon boxIcon = icon == Icon::Warning    ? QMessageBox::Warning
                                      : icon == Icon::Critical ? QMessageBox::Critical
                                                               : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace PlainMessage

