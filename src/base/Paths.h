#pragma once

#include <QString>

namespace Paths {

// A leading tilde as a shell reads it: "~" and "~/x" name the user's home,
// "~name" and "~name/x" that user's home; an unknown user and every other path stay.
QString expandTilde(const QString& path);

// Where a save dialog starts: the desktop's documents folder when it exists, else the
// home folder. Nothing is made for it: a save never leaves a folder the user did not ask for.
QString saveFolder();

}  // namespace Paths
