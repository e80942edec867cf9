#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rows of an .xlsx workbook's first worksheet, as cell texts: shared strings
// and cached values only (no styles, number formats or formulas).
namespace Xlsx {

using Rows = std::vector<QStringList>;

// None when the file is not a readable archive or has no first worksheet. Throws
// ArchiveLimit for an archive, a sheet or XML beyond a word list's bounds.
std::optional<Rows> rows(const QByteArray& data);

std::optional<QString> firstSheetPath(const QMap<QString, QByteArray>& entries);
QStringList elementChunks(const QString& name, const QString& xml);
std::optional<QString> attribute(const QString& name, const QString& attributes);
qint64 columnIndex(const QString& letters);  // "A" = 1; none past the sheet's last column

}  // namespace Xlsx
