#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// A small ZIP writer for the few files of a desktop extension bundle: each entry
// deflated (or stored when that is no smaller), UTF-8 names, no folders.
namespace ZipArchive {

struct Entry {
    QString name;
    QByteArray data;
};

QByteArray build(const std::vector<Entry>& entries, const QDateTime& modified);
// Throws FileError.
void write(const QString& path, const std::vector<Entry>& entries);

}  // namespace ZipArchive
