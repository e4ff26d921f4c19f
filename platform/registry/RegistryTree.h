#pragma once
// In-memory image of one root file: a tree of keys, each with named values.
// Internal to the registry layer.

#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Names are compared in this folded form; two names that fold alike name the
// same key or value.
QString foldRegistryName(const QString &name);

class RegistryNode {
public:
    struct Value {
        QString name;   // as first written
        QString folded; // foldRegistryName(name)
        QByteArray data;
    };

    explicit RegistryNode(QString name = {}) : m_name(std::move(name)) { }

    const QString &name() const { return m_name; }

    const Value *findValue(const QString &name) const;
    // Sets a value; a value that exists keeps its spelling and its place.
    // Gives true when anything changed.
    bool setValue(const QString &name, const QByteArray &data);
    bool removeValue(const QString &name);
    const std::vector<Value> &values() const { return m_values; }

    RegistryNode *child(const QString &name) const;
    // Gives the child, creating it (with this spelling) when missing.
    RegistryNode *ensureChild(const QString &name, bool *created = nullptr);
    bool removeChild(const QString &name);
    // Children ordered by their folded names.
    const std::map<QString, std::unique_ptr<RegistryNode>> &children() const { return m_children; }

    // Walks a path of names below this node; nullptr when a step is missing.
    RegistryNode *find(const QStringList &path);
    const RegistryNode *find(const QStringList &path) const;
    RegistryNode *ensure(const QStringList &path, bool *created = nullptr);

private:
    QString m_name;
    std::vector<Value> m_values;
    std::map<QString, std::unique_ptr<RegistryNode>> m_children;
};
