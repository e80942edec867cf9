#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// A small reader of ZIP archives held in memory: stored and deflated entries only.
namespace Zip {

inline constexpr qint64 maxEntrySize = 199'999'999;  // larger entries are skipped

// Entry path → bytes; none when the data is not a ZIP archive or its central
// directory is broken. A bad single entry is skipped. Throws ArchiveLimit when the
// archive lists too many entries or its entries would unpack to too much.
std::optional<QMap<QString, QByteArray>> entries(const QByteArray& data);

}  // namespace Zip
