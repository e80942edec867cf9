// meta.json: the store's reader, and what its writer makes of each record it reads.
#include "Library.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

void Fuzz::one(QByteArrayView data)
{
    if (!isJson(data))
        return;
    const QString file = put(u"meta.json"_s, data);
    roundTrip(
        file, [] { return store().meta(id); },
        [](SessionMeta meta) {
            meta.id = id;  // kept in its own folder, whichever id the file names
            store().save(meta);
        });
}

void Fuzz::seeds(Seeds& out)
{
    const QDateTime at = QDateTime::fromString(u"2025-05-01T14:03:07Z"_s, Qt::ISODate);
    SessionMeta meta = store().create(RecordingKind::online, u"en-US"_s, at);
    out.addFile(store().metaURL(meta.id));
    for (const QString& name : canaries()) {
        meta.title = name;
        meta.titleIsAutomatic = false;
        meta.series = name;
        meta.summaryTemplate = name;
        meta.duration = 3723.25;
        meta.state = SessionMeta::State::ready;
        meta.videoOffset = 2.5;
        meta.screenHidden = std::vector<TimeSpan>{{1, 2.5}, {10, 11}};
        meta.pauses = std::vector<PausePoint>{{30, 4.5}};
        meta.needsTranscript = true;
        store().save(meta);
        out.addFile(store().metaURL(meta.id));
    }
}
