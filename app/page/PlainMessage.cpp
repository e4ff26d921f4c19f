/*
 * Shows the program's plain-text OK boxes, or hands them to a recording function that a test has
 * set, with one static slot for each sink type.
 */
#include "app/page/PlainMessage.h"

#include <QMessageBox>

#include "core/ProductInfo.h"

namespace {

// The recording function tests put in place of a kind of box.
template <typename Sink>
Sink &sinkOf()
{
    // There is one function-local static for each Sink type, so PlainMessage and ErrorBox keep
    // separate slots, since their two Sink types differ in signature.
    static Sink sink;
    return sink;
}

} // namespace

void PlainMessage::setSink(Sink sink)
{
    sinkOf<Sink>() = std::move(sink);
}

void PlainMessage::show(const QString &caption, const QString &text, Icon icon)
{
    // A non-empty sink takes the caption and text instead of any box; the icon is not passed on.
    if (const Sink &sink = sinkOf<Sink>()) {
        sink(caption, text);
        return;
    }
    const QMessageBox::Icon boxIcon = icon == Icon::Warning ? QMessageBox::Warning
        : icon == Icon::Critical                            ? QMessageBox::Critical
                                                            : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ErrorBox::setSink(Sink sink)
{
    sinkOf<Sink>() = std::move(sink);
}

void ErrorBox::show(const QString &message)
{
    if (const Sink &sink = sinkOf<Sink>()) {
        sink(message);
        return;
    }
    PlainMessage::show(QString::fromUtf8(ProductInfo::kApplicationTitle), message, PlainMessage::Icon::Critical);
}
