// keys.json, the API keys without a keyring: each stored key reads as it was stored,
// a change keeps the others, and a file that does not read is kept aside first.
#include "Fuzz.h"

#include "ai/KeyFile.h"
#include "ai/ProviderProfile.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QUuid other = QUuid::fromString(u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_s);

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const QString folder = freshFolder(u"keys"_s);
    const QString file = folder + u"/keys.json"_s;
    writeBytes(file, data);
    const QJsonDocument document = Json::document(data.toByteArray());
    KeyFile keys(file);
    // One stored key, read back as the app reads it: a key the app registers as a secret
    // stays registered for the life of the process, so not every one is read.
    std::optional<std::pair<QUuid, QString>> stored;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end() && !stored; ++it) {
            const QUuid id = QUuid::fromString(it.key());
            if (!id.isNull() && ProviderProfile::idText(id) == it.key() && id != other && it->isString())
                stored = {id, it->toString()};
        }
        if (stored)
            check(keys.apiKey(stored->first) == stored->second, "a stored key reads as another");
    }
    if (!keys.setKey(u"sk-fuzz-other"_s, other))
        return;
    check(keys.apiKey(other) == u"sk-fuzz-other"_s, "a key just stored does not read back");
    struct stat st {};
    check(stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & 077) == 0,
          "keys.json readable by others");
    if (stored)
        check(keys.apiKey(stored->first) == stored->second, "storing one key changed another");
    if (!document.isObject()) {
        const QStringList aside = QDir(folder).entryList({u"keys.json.unreadable*"_s});
        check(aside.size() == 1 && readBytes(folder + u'/' + aside.first()) == data,
              "keys that did not read were not kept aside");
    }
    const QByteArray written = readBytes(file);
    check(keys.setKey(u"sk-fuzz-2"_s, other) && keys.setKey(u"sk-fuzz-other"_s, other), "keys.json not written again");
    check(readBytes(file) == written, "a second write gives other bytes", written + "\n----\n" + readBytes(file));
}

void Fuzz::seeds(Seeds& out)
{
    const QString file = freshFolder(u"keys"_s) + u"/keys.json"_s;
    KeyFile keys(file);
    keys.setKey(u"sk-live-1234567890"_s, QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s));
    out.addFile(file);
    for (const QString& text : canaries()) {
        keys.setKey(text, QUuid::createUuidV5(other, text));
        out.addFile(file);
    }
}
