/*
 * Resolves a desktop entry file to an icon and paints it. setEntry reads the file and looks the
 * icon up once, and paint then draws the stored result at the item's current size.
 */
#include "ui/record/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

using namespace Qt::StringLiterals;

AppIcon::AppIcon(QQuickItem* parent) : ShownPaintedItem(parent) {}

void AppIcon::setEntry(const QString& path)
{
    if (path == entry_)
        return;
    entry_ = path;
    // Looked up before the signal, because found shares entryChanged and is read from icon_.
    icon_ = lookup(iconName(path));
    emit entryChanged();
    update();
}

QString AppIcon::iconName(const QString& entryPath)
{
    QFile file(entryPath);
    if (entryPath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the flag, so an Icon= line in another group, such as a
        // desktop action's, is passed over. Localized keys like Icon[de]= do not match either.
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]"_s;
        else if (inEntry && line.startsWith(u"Icon="_s))
            return line.mid(5).trimmed();
    }
    return {};
}

QIcon AppIcon::lookup(const QString& name)
{
    if (name.isEmpty())
        return {};
    // An absolute path is final: if the file is missing, the theme is not tried.
    if (QFileInfo(name).isAbsolute())
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    if (name.contains(u'/'))
        return {};  // a relative path names nothing we can find
    if (QIcon themed = QIcon::fromTheme(name); !themed.isNull())
        return themed;
    // First match wins, so a .png is preferred to an .svg of the same name.
    for (const QString& ext : {u".png"_s, u".svg"_s, u".xpm"_s})
        if (const QString file = u"/usr/share/pixmaps/"_s + name + ext; QFileInfo::exists(file))
            return QIcon(file);
    return {};
}

void AppIcon::paint(QPainter* painter)
{
    if (icon_.isNull())
        return;
    const QSize size{int(width()), int(height())};
    icon_.paint(painter, QRect(QPoint(0, 0), size));
}
