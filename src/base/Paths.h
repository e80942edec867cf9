#pragma once

#include <QString>

class QUrl;

namespace Paths {

// A leading tilde as a shell reads it: "~" and "~/x" name the user's home,
// "~name" and "~name/x" that user's home; an unknown user and every other path stay.
QString expandTilde(const QString& path);

// Where a save dialog starts: the desktop's documents folder when it exists, else the
// home folder. Nothing is made for it: a save never leaves a folder the user did not ask for.
QString saveFolder();

// The file a name typed into a save dialog names: a full path or one from "~" as it
// stands, anything else inside the folder the dialog showed.
QString typedFile(const QString& typed, const QString& folder);

// The file a save dialog was answered with, from the answer it hands back and the folder it
// showed. Qt's own dialog (QtQuick.Dialogs' fallback) joins the text of its name field onto
// the folder's path and hands that back without a scheme, so a full path typed there comes
// back doubled ("/home/a//tmp/x.md"): what was typed is taken from after the folder and read
// as `typedFile` reads it. Empty for an answer that names no local file.
QString answeredFile(const QUrl& answer, const QString& folder);

}  // namespace Paths
