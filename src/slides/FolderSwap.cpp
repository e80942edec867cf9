/*
 * Swaps a folder into place through two uniquely named hidden siblings, one for the new contents
 * and one for the old. The new folder is first brought beside the target, then the old one steps
 * aside, and the old contents are deleted only after the new ones are in place.
 */
#include "slides/FolderSwap.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// rename(2) itself: Qt's rename of a folder falls back to copying across disks, which is no swap.
void move(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FolderSwapError(("could not move " + from.toStdString() + " to " + to.toStdString() + ": "
                               + std::strerror(errno)));
}

void removeQuietly(const QString& folder) { QDir(folder).removeRecursively(); }

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

namespace FolderSwap {

void replace(const QString& target, const QString& source)
{
    const QFileInfo info(target);
    const QString parent = info.absolutePath();
    const QString name = info.fileName();
    const QString incoming = parent + u"/."_s + name + u"-new-"_s + uuid();
    const QString backup = parent + u"/."_s + name + u"-old-"_s + uuid();
    // A move across disks fails here, before the target has been touched. Once it succeeds the
    // source path is gone, and a later failure deletes the incoming folder rather than moving it
    // back.
    move(source, incoming);
    if (QFileInfo::exists(target)) {
        try {
            // The target has to step aside because a rename cannot replace a folder that has
            // contents.
            move(target, backup);
        } catch (...) {
            removeQuietly(incoming);
            throw;
        }
        try {
            move(incoming, target);
        } catch (...) {
            try {
                // If this fails too, the old contents stay under the backup name, and the caller
                // still gets the first error.
                move(backup, target);
            } catch (...) {
            }
            removeQuietly(incoming);
            throw;
        }
        removeQuietly(backup);
        return;
    }
    try {
        move(incoming, target);
    } catch (...) {
        removeQuietly(incoming);
        throw;
    }
}

}  // namespace FolderSwap
