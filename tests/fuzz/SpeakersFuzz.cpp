// speakers.json, the separation's turns and the names given to them: the store's
// reader and writer.
#include "Library.h"

#include "library/SpeakerFile.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

// Sends the input, if it is JSON, through the store's reader and writer as the speaker file of one
// fixed recording. There are two seeds, one with the names, merges, fixes and voices filled in and
// one with a single turn.
void Fuzz::one(QByteArrayView data)
{
    if (!isJson(data))
        return;
    const QString file = put(u"speakers.json"_s, data);
    roundTrip(
        file, [] { return store().speakers(id); },
        [](const SpeakerFile& speakers) { store().writeSpeakers(speakers, id); });
}

void Fuzz::seeds(Seeds& out)
{
    SpeakerFile file({{0, 4.5, u"S1"_s}, {4.5, 9, u"S2"_s}, {9, 12.25, u"S1"_s}});
    int n = 0;
    for (const QString& name : canaries()) {
        const QString speaker = u"P"_s + QString::number(++n);
        file.names[speaker] = name;
        file.extra << speaker;
    }
    file.names[u"S1"_s] = canaries().first();
    file.merged[u"P1"_s] = u"S2"_s;
    // The time is the start of the third turn, 9 seconds in.
    file.fixes[u"00:00:09"_s] = u"S2"_s;
    file.kept << u"S1"_s;
    file.voices = QMap<QString, std::vector<float>>{{u"S1"_s, {0.6f, 0.8f}}, {u"S2"_s, {1.0f, 0.0f}}};
    file.recognized = QMap<QString, QString>{{u"S1"_s, canaries().last()}};
    store().writeSpeakers(file, id);
    out.addFile(store().speakersURL(id));
    // Overwrites the file just saved, so the full seed has to be added before this.
    store().writeSpeakers(SpeakerFile({{0, 1, u"S1"_s}}), id);
    out.addFile(store().speakersURL(id));
}
