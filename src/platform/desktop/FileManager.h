#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Shows a file in the desktop's file manager with the file selected, through
// org.freedesktop.FileManager1. Where no file manager answers, the folder that
// holds the item is opened with the desktop's default handler instead.
namespace FileManager {

using FolderOpener = std::function<void(const QString& folder)>;

// Returns at once; the answer (or its absence) arrives on the event loop.
// `openFolder` replaces the default handler (xdg-open) for the fallback. `answered`
// gets false when nothing showed the item: no file manager and a default handler
// with nothing to open the folder with.
using Answer = std::function<void(bool shown)>;
void showItem(const QString& path, const QDBusConnection& bus = QDBusConnection::sessionBus(),
              FolderOpener openFolder = {}, Answer answered = {});

// Opens a file or folder with the desktop's default handler (xdg-open) without
// waiting for it; `answered` gets false when there is none: no xdg-open, or one
// that found no application for the item.
void openPath(const QString& path, Answer answered = {});

// The folder the fallback opens: the folder itself, or the one that holds the file.
QString folderToOpen(const QString& path);

}  // namespace FileManager
