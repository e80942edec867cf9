#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>

// Any object under `root` by name: the QObject tree (menus and their items), then the items
// whose QObject parent is not their visual parent. Searched through both trees in full, an
// item would be reached once per path to it, twice as often with each level of a view; so the
// visual tree adds only the items the QObject tree holds elsewhere.
inline QObject* findNamed(QObject* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children())
        if (QObject* found = findNamed(child, name))
            return found;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != root)
                if (QObject* found = findNamed(child, name))
                    return found;
    return nullptr;
}
