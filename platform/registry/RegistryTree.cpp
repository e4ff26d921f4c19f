/*
 * Holds one key of the in-memory tree. Its values sit in a vector searched one by one by folded
 * name, so they keep the order in which they were first written. Its children sit in a map keyed
 * by folded name, which owns each subtree and keeps them sorted. find and ensure walk a path of
 * names through child and ensureChild: find stops at the first missing step, while ensure creates
 * it.
 */
#include "platform/registry/RegistryTree.h"

QString foldRegistryName(const QString &name)
{
    // Each character is mapped to its case fold, so "Software", "SOFTWARE" and "software" all
    // compare as "software".
    return name.toCaseFolded();
}

const RegistryNode::Value *RegistryNode::findValue(const QString &name) const
{
    const QString folded = foldRegistryName(name);
    for (const Value &v : m_values) {
        if (v.folded == folded)
            return &v;
    }
    return nullptr;
}

bool RegistryNode::setValue(const QString &name, const QByteArray &data)
{
    const QString folded = foldRegistryName(name);
    for (Value &v : m_values) {
        if (v.folded == folded) {
            if (v.data == data)
                return false;
            v.data = data;
            return true;
        }
    }
    m_values.push_back(Value{name, folded, data});
    return true;
}

bool RegistryNode::removeValue(const QString &name)
{
    const QString folded = foldRegistryName(name);
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->folded == folded) {
            m_values.erase(it);
            return true;
        }
    }
    return false;
}

RegistryNode *RegistryNode::child(const QString &name) const
{
    auto it = m_children.find(foldRegistryName(name));
    return it == m_children.end() ? nullptr : it->second.get();
}

RegistryNode *RegistryNode::ensureChild(const QString &name, bool *created)
{
    const QString folded = foldRegistryName(name);
    auto it = m_children.find(folded);
    if (it != m_children.end())
        return it->second.get();
    // created is only ever set to true, never cleared, so the caller must start it at false.
    // Through ensure it ends true when any step of the path was created.
    if (created)
        *created = true;
    auto node = std::make_unique<RegistryNode>(name);
    RegistryNode *raw = node.get();
    m_children.emplace(folded, std::move(node));
    return raw;
}

bool RegistryNode::removeChild(const QString &name)
{
    // Erasing the map entry destroys the whole subtree, so pointers into it from find or child are
    // no longer valid.
    return m_children.erase(foldRegistryName(name)) > 0;
}

RegistryNode *RegistryNode::find(const QStringList &path)
{
    RegistryNode *node = this;
    for (const QString &name : path) {
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

const RegistryNode *RegistryNode::find(const QStringList &path) const
{
    return const_cast<RegistryNode *>(this)->find(path);
}

RegistryNode *RegistryNode::ensure(const QStringList &path, bool *created)
{
    RegistryNode *node = this;
    for (const QString &name : path)
        node = node->ensureChild(name, created);
    return node;
}
