/*
 * Shows a plain-text message box, or hands the caption and text to a sink set through setSink
 * instead. ShowSaying uses it for the start-up saying.
 */
#include "PlainMessage.h"

#include <QMessageBox>

#include "Sayings.h"

namespace PlainMessage {

namespace {
Sink &sink()
{
    // A function-local static, made on first use. While it is empty, show() falls back to the real
    // message box.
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
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok);
    // PlainText keeps the text from being taken as rich text, so markup characters show exactly as
    // written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace PlainMessage

int ShowSaying(const QString &appDir, int n)
{
    if (n < 0)
        return Sayings::count(appDir);
    PlainMessage::show(QStringLiteral("今日的思維諺語"), Sayings::text(appDir, n));
    return 0;
}
