#pragma once
// The pictures of an entry's document, changed one by one: renamed to the
// files an export writes them to, or scaled down to be shown.

#include <functional>
#include <optional>

#include <QTextFormat>

class QTextDocument;

namespace DocumentPictures {

// What becomes of a picture: the format it is to have, or nullopt to leave it
// as it is.
using Change = std::function<std::optional<QTextImageFormat>(QTextImageFormat format)>;

// Calls change for every picture of document, in the document's order, and
// gives each the format change returned. The formats are set once the walk
// is over: a new format may join a fragment to its neighbour under the walk.
void changeEach(QTextDocument &document, const Change &change);

} // namespace DocumentPictures
