// A series' own files in the Series folder: ".names.json", which tells which series holds
// which file name, and each series' question history. However that list reads, two series
// never share a file, and each finds the file it wrote.
#include "Fuzz.h"

#include "library/SeriesStore.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

void Fuzz::one(QByteArrayView data)
{
    const QString folder = freshFolder(u"Series"_s);
    // The list of file names, then the series' names a line each.
    const qsizetype cut = data.indexOf('\0');
    writeBytes(folder + u"/.names.json"_s, cut < 0 ? data : data.first(cut));
    QStringList names;
    if (cut >= 0)
        for (const QString& name : QString::fromUtf8(data.sliced(cut + 1)).split(u'\n'))
            if (!name.trimmed().isEmpty() && !names.contains(name.trimmed()) && names.size() < 4)
                names << name.trimmed();
    if (names.isEmpty())
        names = {u"a/b"_s, u"a:b"_s, u"a-b"_s};
    QMap<QString, QString> written;  // series → its history's path
    for (const QString& name : names) {
        const auto path = SeriesStore::askHistoryPathToWrite(name, folder);
        if (!path)
            continue;
        check(QFileInfo(*path).absolutePath() == QFileInfo(folder).absoluteFilePath(),
              "a series file outside the folder", path->toUtf8());
        check(!written.values().contains(*path), "two series share a file", path->toUtf8());
        SeriesStore::saveAskHistory({{name, name, QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC)}}, name, folder);
        written.insert(name, *path);
    }
    for (auto it = written.begin(); it != written.end(); ++it) {
        check(SeriesStore::askHistoryPath(it.key(), folder) == *it, "a series does not find the file it wrote",
              it.key().toUtf8());
        const auto history = SeriesStore::askHistory(it.key(), folder);
        check(history.size() == 1 && history.front().question == it.key(), "a series reads another's history",
              it.key().toUtf8());
    }
}

void Fuzz::seeds(Seeds& out)
{
    const QString folder = freshFolder(u"Series"_s);
    QByteArray names;
    for (const QString& name : canaries()) {
        SeriesStore::saveSummary(name, name, folder);
        SeriesStore::askHistoryPathToWrite(name + u"/x"_s, folder);
        names += name.toUtf8() + '\n';
    }
    SeriesStore::askHistoryPathToWrite(u"a/b"_s, folder);
    SeriesStore::askHistoryPathToWrite(u"a:b"_s, folder);
    out.add(readBytes(folder + u"/.names.json"_s) + '\0' + names + "a/b\na:b\n");
    out.add(readBytes(folder + u"/.names.json"_s));
}
