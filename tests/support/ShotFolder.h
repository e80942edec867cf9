#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// Where one run keeps its pictures for a person to look at: named by the process, as another
// checkout's tests may be drawing theirs on the same machine at the same time.
inline QString shotPath(const QString& stem)
{
    return QDir::temp().filePath(stem + u'-' + QString::number(QCoreApplication::applicationPid()));
}
