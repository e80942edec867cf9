#pragma once

#include "ui/kit/ShownPaintedItem.h"

#include <QIcon>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The icon an app's desktop entry names (its Icon= key): a file when the
// value is a path, else the icon theme's, else the shared pixmaps folder's.
// Nothing is drawn for an entry without one.
class AppIcon : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(bool found READ found NOTIFY entryChanged)

public:
    explicit AppIcon(QQuickItem* parent = nullptr);

    QString entry() const { return entry_; }
    void setEntry(const QString& path);
    bool found() const { return !icon_.isNull(); }

    // The Icon= value of an entry file's [Desktop Entry] group; empty without one.
    static QString iconName(const QString& entryPath);
    static QIcon lookup(const QString& name);

    void paint(QPainter* painter) override;

signals:
    void entryChanged();

private:
    QString entry_;
    QIcon icon_;
};
