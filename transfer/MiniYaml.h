#pragma once
// The part of YAML that RedNotebook's month files use, read without a YAML
// library: block mappings by indentation, flow mappings and sequences
// ({text: hello, Tags: {work: null}}), plain, single-quoted and double-quoted
// scalars over several lines, and block scalars (| and >, with their chomping
// and indentation indicators). Anchors, aliases, tags and several documents
// in one file are not read: they raise an error like any other malformed text.
//
// A day of RedNotebook looks like
//     5:
//       text: |-
//         First line
//         second line
//       Tags: {work: null}
// or, for short text, 5: {text: 'First line'}.

#include <utility>

#include <QList>
#include <QString>

namespace MiniYaml {

struct Node {
    enum class Type { Null, Scalar, Map, Seq };
    Type type = Type::Null;
    QString scalar;                      // Scalar
    QList<std::pair<QString, Node>> map; // Map, in the order written
    QList<Node> seq;                     // Seq
    int line = 0;                        // 1-based line where the node starts

    // The value of key in a Map, or null.
    const Node *value(const QString &key) const;
};

// What is wrong and where (1-based line).
struct Error {
    int line = 0;
    QString message;
};

// Parses one document. Returns false and fills *error for text outside the
// subset. An empty document is a Null node. Nesting deeper than 64 levels is
// an error, so hostile input cannot exhaust the stack.
bool parse(const QString &text, Node *root, Error *error);

} // namespace MiniYaml
