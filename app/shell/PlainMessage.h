#pragma once
// The program's own plain message boxes: no owner window, an OK button only,
// the text shown as plain text (a saying with "<" in it is not markup). They
// are modal; tests replace the box by a function that records it.

#include <functional>

#include <QString>

namespace PlainMessage {

enum class Icon { None, Warning, Critical };

void show(const QString &caption, const QString &text, Icon icon = Icon::None);

using Sink = std::function<void(const QString &caption, const QString &text)>;
// Tests only: an empty sink brings the box back.
void setSink(Sink sink);

} // namespace PlainMessage

