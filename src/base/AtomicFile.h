#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Replaces a file whole: the bytes go to a hidden temporary file in the same
// folder, which is then renamed over the target. A reader sees the old file or
// the new one, never a mix; a failure leaves the old file as it was.
namespace AtomicFile {

// What the temporary file's name adds to the file's own: a leading dot, a dash
// and a UUID of 36 characters.
inline constexpr qsizetype temporaryNameBytes = 38;

// Throws FileError. The folder must exist. New files get `permissions`
// (less the umask), set when the temporary file is created.
void write(const QString& path, const QByteArray& data, mode_t permissions = 0666);

}  // namespace AtomicFile
