// settings.json, the user defaults: read, changed and written back, nothing of what
// it held lost, and a file that does not read kept before it is replaced.
#include "Fuzz.h"

#include "base/JsonReader.h"
#include "base/Settings.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The key that Fuzz::one sets to make Settings write over the input file. Input that is not a JSON
// object must survive that, in place or in the copy beside it; from an object, the other keys must
// read the same through a second Settings.
const QString probe = u"fuzz.probe"_s;

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const QString file = freshFolder(u"config"_s) + u"/settings.json"_s;
    writeBytes(file, data);
    const QJsonDocument document = Json::document(data.toByteArray());
    Settings settings(file);
    const bool saved = settings.set(probe, 1);
    // Tested before the early return, so it holds for a refused save too.
    if (!document.isObject())
        check(readBytes(file) == data || readBytes(file + u".unreadable"_s) == data,
              "settings that did not read were lost");
    if (!saved)
        return;
    const QByteArray written = readBytes(file);
    Settings again(file);
    if (document.isObject())
        for (const QString& key : document.object().keys())
            if (key != probe)
                check(again.value(key) == settings.value(key), "a setting changed on its way through the file",
                      key.toUtf8());
    // Goes to 2 and back to 1, so the value really changes and yet the file should end with the
    // bytes it had.
    check(again.set(probe, 2) && again.set(probe, 1), "settings written once could not be written again");
    check(readBytes(file) == written, "a second write gives other bytes", written + "\n----\n" + readBytes(file));
}

void Fuzz::seeds(Seeds& out)
{
    const QString file = freshFolder(u"config"_s) + u"/settings.json"_s;
    Settings settings(file);
    QJsonArray names;
    int n = 0;
    for (const QString& name : canaries()) {
        settings.set(u"text."_s + QString::number(n++), name);
        names.append(name);
    }
    settings.set(u"list"_s, names);
    settings.set(u"number"_s, 0.1);
    // This is 2^53 + 1, which a double cannot hold: a trip through one would change it.
    settings.set(u"whole"_s, qint64(9007199254740993));
    settings.set(u"flag"_s, true);
    settings.set(u"object"_s, QJsonObject{{u"a"_s, QJsonArray{1, u"b"_s, QJsonValue()}}});
    out.addFile(file);
}
