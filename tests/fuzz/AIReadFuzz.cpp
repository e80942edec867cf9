// ai-read.json and ai-access.json, the files the app leaves for the tool server: its
// reader, and what the app's encoder makes of each file it reads.
#include "Fuzz.h"

#include "aitools/AIReadCoding.h"
#include "base/JsonReader.h"

using namespace Qt::StringLiterals;

namespace {

// Input need not look like the encoder's output, so only the second write is compared with the
// first. The second decode stands outside the try: if the reader refuses what the encoder wrote,
// the exception escapes and is not taken for bad input.
template <class Decode, class Encode>
void check(QByteArrayView data, Decode decode, Encode encode)
{
    QByteArray written;
    try {
        written = encode(decode(data.toByteArray()));
    } catch (const Json::DecodeError&) {
        return;
    }
    Fuzz::check(encode(decode(written)) == written, "a second write gives other bytes", written);
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    if (selector(data, 2) == 0)
        ::check(data, AIReadCoding::decodeFile, [](const AIReadFile& f) { return AIReadCoding::encode(f); });
    else
        ::check(data, AIReadCoding::decodeMarker, [](const AIReadyMarker& m) { return AIReadCoding::encode(m); });
}

void Fuzz::seeds(Seeds& out)
{
    AIReadFile file;
    file.id = u"2025-05-01_140307"_s;
    file.title = canaries().join(u' ');
    file.kind = u"online"_s;
    file.createdAt = QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC);
    file.language = u"en-US"_s;
    file.source = u"v1|en|fuzz"_s;
    double at = 0;
    for (const QString& text : canaries()) {
        // Paragraphs last 9.5 and start 10 apart: two texts would give 0 to 9.5 and 10 to 19.5,
        // with a duration of 20.
        file.paragraphs.push_back({at, at + 9.5, u"Ann"_s, text});
        at += 10;
    }
    file.duration = at;
    // The leading 0 or 1 matches the choice of format in one().
    out.add(char(0), AIReadCoding::encode(file));
    out.add(char(1), AIReadCoding::encode(AIReadyMarker{1, file.createdAt}));
}
