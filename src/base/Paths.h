#pragma once

#include <QString>

namespace Paths {

// A leading tilde as a shell reads it: "~" and "~/x" name the user's home,
// "~name" and "~name/x" that user's home; an unknown user and every other path stay.
QString expandTilde(const QString& path);

}  // namespace Paths
