// A recording's ask.json, its questions and answers: the store's reader and writer, and
// the append of a new answer, which keeps a file it cannot read whole aside first.
#include "Library.h"

#include "ask/AskJobs.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

void Fuzz::one(QByteArrayView data)
{
    const QString file = put(u"ask.json"_s, data);
    roundTrip(
        file, [] { return std::optional(store().askHistory(id)); },
        [](const std::vector<AskEntry>& entries) { store().saveAskHistory(entries, id); });

    // The round trip leaves the file in the writer's form whenever the reader accepted it, so the
    // raw input is put back for the append to meet.
    writeBytes(file, data);
    bool damaged = false;
    const auto before = AskEntry::listFromJson(readBytes(file), &damaged);
    const AskEntry asked{u"q"_s, u"a"_s, QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC)};
    std::vector<AskEntry> written;
    AskHistory::append(file, asked, [&](const std::vector<AskEntry>& entries) { written = entries; });
    // The copies are listed and removed before any check. The folder is not emptied between
    // inputs, so one left here would let a later damaged input pass the check for its own copy.
    const QStringList aside = QDir(store().folder(id)).entryList({u"ask.json.unreadable-*"_s});
    for (const QString& name : aside)
        QFile::remove(store().folder(id) + u'/' + name);
    // Nothing reached the writer, so the append declined; that is accepted only for a file the
    // reader flagged as damaged.
    if (written.empty()) {
        check(damaged, "an answer not added to a history that reads whole");
        return;
    }
    check(!damaged || !aside.isEmpty(), "a damaged history overwritten without its copy");
    check(written.size() == before.size() + 1 && written.back() == asked, "the append lost an entry");
}

void Fuzz::seeds(Seeds& out)
{
    std::vector<AskEntry> entries;
    // Each entry gets its own time, 61 seconds after the last: 1746100061, then 1746100122.
    qint64 at = 1746100000;
    for (const QString& text : canaries())
        entries.push_back({text, text + u"\n\n- **"_s + text + u"** [00:01:02]"_s,
                           QDateTime::fromSecsSinceEpoch(at += 61, Qt::UTC)});
    store().saveAskHistory(entries, id);
    out.addFile(store().file(u"ask.json"_s, id));
}
