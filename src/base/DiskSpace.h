#pragma once

#include <QString>

#include <limits>

// The room left on a volume, and how it is shown.
namespace DiskSpace {

inline constexpr qint64 unknown = std::numeric_limits<qint64>::max();

// Bytes an unprivileged writer may still use there; `unknown` when the
// volume does not tell (or the path does not exist), so that it stops nothing by itself.
qint64 freeBytes(const QString& path);

// Decimal units, as disk sizes are sold: "1.2 TB", "42 GB", "3.5 GB", "800 MB".
QString sizeText(qint64 bytes);

}  // namespace DiskSpace
