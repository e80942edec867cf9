/*
 * Recovers a word list from raw cache entry files. read() takes the request key out of each file,
 * keeps the newest body for each list request, then runs every kept body through brotli() and
 * words(), which cuts the JSON object out of the surrounding bytes. The results are merged in the
 * order of the request tails, the first spelling of a word winning. A file that does not fit the
 * expected layout is skipped, and a body without a usable list adds nothing.
 */
#include "vocabulary/TypelessDictionary.h"

#include "base/JsonReader.h"
#include "base/TextTrim.h"

#include <brotli/decode.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace TypelessDictionary {

namespace {

// Also marks where the request tail starts: keys that differ only before this path count as the
// same request.
const QString listPath = u"/user/dictionary/list"_s;

QByteArray brotli(const QByteArray& body)
{
    // The state is owned here and has to be destroyed after the loop, whichever result ended it.
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return {};
    QByteArray out;
    std::vector<uint8_t> buffer(65'536);
    size_t availableIn = size_t(body.size());
    const uint8_t* nextIn = reinterpret_cast<const uint8_t*>(body.constData());
    BrotliDecoderResult result;
    // Each round offers the whole buffer again, while nextIn and availableIn carry on from the
    // last one. All input is given at the start, so a call for more input means the stream was cut
    // short and ends the loop, as success and errors do.
    do {
        size_t availableOut = buffer.size();
        uint8_t* nextOut = buffer.data();
        result = BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size() - availableOut));
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    // An error keeps what came before it; input that ends early counts the same.
    return out;
}

std::vector<Word> words(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);  // invalid sequences become U+FFFD
    const qsizetype open = text.indexOf(u'{');
    qsizetype close = text.lastIndexOf(u'}');
    if (open < 0 || close < open)
        return {};
    // Bytes after the JSON may contain a "}" of their own, so each failed parse moves the end back
    // to the brace before it: {"a":1}x} fails, then {"a":1} parses. The limit of 40 bounds the
    // work on unrelated data, and close > open keeps close - 1 from going negative, which
    // lastIndexOf would count from the end.
    for (int tries = 0; tries < 40 && close > open; ++tries) {
        QJsonParseError error;
        const QJsonDocument doc = Json::document(text.mid(open, close - open + 1).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonObject top = doc.object();
            QJsonValue list;
            // "words" inside "data" takes precedence over one at the top level.
            if (top.value(u"data"_s).isObject() && top.value(u"data"_s).toObject().contains(u"words"_s))
                list = top.value(u"data"_s).toObject().value(u"words"_s);
            else
                list = top.value(u"words"_s);
            if (!list.isArray())
                return {};
            const QJsonArray array = list.toArray();
            // One element that is not an object rejects the whole list, while an object without a
            // text "term" loses only itself.
            if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); }))
                return {};
            std::vector<Word> out;
            for (const QJsonValue& v : array) {
                const QJsonObject o = v.toObject();
                if (!o.value(u"term"_s).isString())
                    continue;
                const QString term = trimSpacesAndTabs(o.value(u"term"_s).toString());
                if (!term.isEmpty())
                    out.push_back({term, o.value(u"auto"_s).toBool(false)});
            }
            return out;
        }
        close = text.lastIndexOf(u'}', close - 1);
    }
    return {};
}

}  // namespace

QString defaultURL()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + u"/Typeless/Partitions/no-proxy-session/Cache/Cache_Data"_s;
}

bool isAvailable() { return QFileInfo::exists(defaultURL()); }

std::vector<Word> read(const QString& folder)
{
    struct Kept {
        QDateTime date;
        QByteArray body;
    };
    QMap<QString, Kept> kept;  // by request tail, sorted by code point
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // The listing comes unsorted; the order of the result is set by the map's keys.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // The key starts at byte 24, so 25 bytes is the least that can hold any of it.
        if (bytes.size() < 25)
            continue;
        // The key length, stored low byte first: 2C 01 00 00 is 300. The quint8 casts stop bytes
        // from 0x80 up being sign-extended where char is signed, and the top byte is widened to
        // unsigned before its shift.
        const quint32 length = quint8(bytes[12]) | quint8(bytes[13]) << 8 | quint8(bytes[14]) << 16
            | quint32(quint8(bytes[15])) << 24;
        // Added in 64 bits so that a huge length cannot wrap around; at least one byte must follow
        // the key.
        if (length == 0 || 24 + qint64(length) >= bytes.size())
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString key = utf8(bytes.mid(24, length));
        // The stateless decoder also reports a sequence cut off at the end of the key as an error.
        if (utf8.hasError() || !key.contains(listPath) || key.contains(u"query="_s))
            continue;
        const QString tail = key.mid(key.indexOf(listPath));
        const QDateTime modified = info.lastModified();
        // A file without a valid time is dated far in the past, so a dated copy of the same
        // request replaces it.
        const QDateTime date = modified.isValid() ? modified : QDateTime::fromMSecsSinceEpoch(0).addYears(-10000);
        const auto it = kept.constFind(tail);
        if (it == kept.cend() || date > it->date)
            kept.insert(tail, {date, bytes.mid(24 + length)});
    }
    std::vector<Word> out;
    QSet<QString> seen;
    for (const Kept& entry : kept) {
        // An empty result means the body did not decompress, and it is then tried as plain JSON.
        QByteArray body = brotli(entry.body);
        if (body.isEmpty())
            body = entry.body;
        for (Word& w : words(body))
            if (!seen.contains(w.term.toLower())) {
                seen.insert(w.term.toLower());
                out.push_back(std::move(w));
            }
    }
    return out;
}

}  // namespace TypelessDictionary
