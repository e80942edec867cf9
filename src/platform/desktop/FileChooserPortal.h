#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

// The desktop's own save dialog through the XDG desktop portal's FileChooser
// (org.freedesktop.portal.FileChooser.SaveFile). The call never waits: its answer,
// and the user's choice later, arrive on the event loop.
namespace FileChooserPortal {

struct SaveOptions {
    QString title;        // the dialog's title
    QString currentName;  // the suggested file name
    QString filterName;   // e.g. "Markdown"
    QString extension;    // without the dot; the one file type offered
    QString parentWindow; // "x11:<hex id>", or empty
    QString currentFolder; // where the dialog opens; empty: where the desktop likes
};

// `chosen` gets the local file the user picked, or none when the dialog was cancelled;
// `unavailable` is called instead when no portal answers (then a dialog of our own shows).
void saveFile(const SaveOptions& options, std::function<void(std::optional<QString>)> chosen,
              std::function<void()> unavailable, const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace FileChooserPortal
