#pragma once

#include <QString>

// Names of files the app derives from titles and names. A file system takes
// at most 255 bytes for a name, and AtomicFile writes through a temporary
// name longer than the file's own: a derived name leaves room for that.
namespace FileNames {

inline constexpr qsizetype maxBytes = 255;

// `head` without bidi controls (U+202A–U+202E, U+2066–U+2069: a name must read in
// a folder as it is stored), cut at its end, on a user-perceived character
// boundary and with spaces and tabs trimmed there, so that a tail of `tailBytes`
// bytes (UTF-8) after it makes a name that AtomicFile can write.
QString fittedHead(const QString& head, qsizetype tailBytes);
// fittedHead(head, bytes of tail) + tail.
QString fitted(const QString& head, const QString& tail);

}  // namespace FileNames
