#pragma once
// The program's own message boxes: no owner window, an OK button only, the
// text shown as plain text (a saying with "<" in it is not markup). They are
// modal; tests replace a box by a function that records it.
//
// Two entry points: PlainMessage::show for a box with its own caption and
// icon, ErrorBox::show for the standard error box (application title, error
// icon), where errors that nobody caught are shown (ErrorBox.h).

#include <functional>

#include <QString>

namespace PlainMessage {

enum class Icon { None, Warning, Critical };

void show(const QString &caption, const QString &text, Icon icon = Icon::None);

using Sink = std::function<void(const QString &caption, const QString &text)>;
// Tests only: an empty sink brings the box back.
void setSink(Sink sink);

} // namespace PlainMessage

namespace ErrorBox {

// Shows the standard error box (application title, error icon, OK).
void show(const QString &message);

// Tests replace the box by a function that records the message; an empty
// sink brings the box back. Without one, a PlainMessage sink sees the box.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace ErrorBox
