#include "library/SeriesStore.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/FileNames.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace SeriesStore {

namespace {

const QString summarySuffix = u".md"_s;
const QString askSuffix = u".ask.json"_s;
const QString ownersFile = u".names.json"_s;  // no series file ends like this

using Owners = std::map<QString, QString>;  // file name → the series that holds it

QString seriesKey(const QString& name) { return name.trimmed(); }

// One plain entry of the folder: no separator, and no NUL that would cut the name short.
bool isUsable(const QString& base) { return !base.isEmpty() && !base.contains(u'/') && !base.contains(QChar(0)); }

QString pathOf(const QString& in, const QString& base, const QString& suffix) { return in + u'/' + base + suffix; }

bool hasFiles(const QString& in, const QString& base)
{
    return QFileInfo::exists(pathOf(in, base, summarySuffix)) || QFileInfo::exists(pathOf(in, base, askSuffix));
}

// A missing or broken list holds nothing: every series then has its plain file name.
Owners readOwners(const QString& in)
{
    QFile file(in + u'/' + ownersFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Owners owners;
    try {
        const QJsonObject object = Json::parseObject(file.readAll());
        for (auto it = object.begin(); it != object.end(); ++it)
            if (isUsable(it.key()))
                owners[it.key()] = Json::readString(it.value(), it.key());
    } catch (const Json::DecodeError&) {
        return {};
    }
    return owners;
}

bool writeOwners(const QString& in, const Owners& owners)
{
    Json::Object object;
    for (const auto& [base, series] : owners)
        object.push_back({base, series});
    try {
        const Json::Format format{.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::plain};
        AtomicFile::write(in + u'/' + ownersFile, Json::write(object, format));
        return true;
    } catch (const FileError&) {
        return false;
    } catch (const Json::EncodingError&) {
        return false;
    }
}

// The file name `series` holds; else its plain one while no other series holds
// that; else, when `claim`, the first free "<file name> N". A claim is entered in `owners`.
std::optional<QString> baseFor(Owners& owners, const QString& series, const QString& in, bool claim)
{
    const QString plain = fileName(series);
    if (!isUsable(plain))
        return std::nullopt;
    const auto holder = owners.find(plain);
    if (holder != owners.end() && holder->second == series)
        return plain;
    for (const auto& [base, owner] : owners)
        if (owner == series)
            return base;
    if (holder == owners.end()) {
        if (claim)
            owners[plain] = series;
        return plain;
    }
    if (!claim)
        return std::nullopt;
    for (int n = 2;; ++n) {
        const QString candidate = plain + u' ' + QString::number(n);
        if (!owners.contains(candidate) && !hasFiles(in, candidate)) {
            owners[candidate] = series;
            return candidate;
        }
    }
}

std::optional<QString> readBase(const QString& name, const QString& in)
{
    Owners owners = readOwners(in);
    return baseFor(owners, seriesKey(name), in, false);
}

// The file name to write to, entered in the list first, so no later series can take it.
std::optional<QString> writeBase(const QString& name, const QString& in)
{
    QDir().mkpath(in);
    Owners owners = readOwners(in);
    const Owners before = owners;
    const auto base = baseFor(owners, seriesKey(name), in, true);
    if (!base || (owners != before && !writeOwners(in, owners)))
        return std::nullopt;
    return base;
}

void writeIgnoringFailure(const QString& path, const QByteArray& bytes)
{
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError&) {
        // the earlier file stays
    }
}

}  // namespace

QString folder() { return AppPaths::root() + u"/Series"_s; }

QString fileName(const QString& name)
{
    QString base = name;
    base.replace(u'/', u'-').replace(u':', u'-');
    // Room for the longer suffix, and for the " N" of a name another series holds.
    return FileNames::fittedHead(base.trimmed(), askSuffix.toUtf8().size() + 4);
}

std::optional<QString> summaryPath(const QString& name, const QString& in)
{
    const auto base = readBase(name, in);
    return base ? std::optional(pathOf(in, *base, summarySuffix)) : std::nullopt;
}

std::optional<QString> askHistoryPath(const QString& name, const QString& in)
{
    const auto base = readBase(name, in);
    return base ? std::optional(pathOf(in, *base, askSuffix)) : std::nullopt;
}

std::optional<QString> askHistoryPathToWrite(const QString& name, const QString& in)
{
    const auto base = writeBase(name, in);
    return base ? std::optional(pathOf(in, *base, askSuffix)) : std::nullopt;
}

std::optional<QString> summary(const QString& name, const QString& in)
{
    const auto path = summaryPath(name, in);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(file.readAll());
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

bool saveSummary(const QString& text, const QString& name, const QString& in)
{
    const auto base = writeBase(name, in);
    if (!base)
        return false;
    try {
        AtomicFile::write(pathOf(in, *base, summarySuffix), text.toUtf8());
        return true;
    } catch (const FileError&) {
        return false;  // the earlier file stays
    }
}

std::vector<AskEntry> askHistory(const QString& name, const QString& in)
{
    const auto path = askHistoryPath(name, in);
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return AskEntry::listFromJson(file.readAll());
}

void saveAskHistory(const std::vector<AskEntry>& entries, const QString& name, const QString& in)
{
    Json::Array array;
    for (const AskEntry& entry : entries)
        array.push_back(entry.toJson());
    QByteArray bytes;
    try {
        bytes = Json::write(array, {.pretty = true, .keys = Json::Keys::declared, .slashes = Json::Slashes::escaped});
    } catch (const Json::EncodingError&) {
        return;
    }
    if (const auto base = writeBase(name, in))
        writeIgnoringFailure(pathOf(in, *base, askSuffix), bytes);
}

void rename(const QString& oldName, const QString& newName, const QString& in)
{
    const QString from = seriesKey(oldName);
    const QString to = seriesKey(newName);
    if (from == to)
        return;
    Owners owners = readOwners(in);
    const auto oldBase = baseFor(owners, from, in, false);
    if (!oldBase || !hasFiles(in, *oldBase))
        return;
    const bool heldByOld = owners.contains(*oldBase) && owners[*oldBase] == from;

    // A new name of the same file name takes the files over where they are.
    const bool newHoldsNothing = std::none_of(owners.begin(), owners.end(),
                                              [&](const auto& entry) { return entry.second == to; });
    if (fileName(to) == *oldBase && newHoldsNothing) {
        owners[*oldBase] = to;
        writeOwners(in, owners);
        return;
    }

    const Owners before = owners;
    const auto newBase = baseFor(owners, to, in, true);
    if (!newBase || (owners != before && !writeOwners(in, owners)))
        return;
    for (const QString& suffix : {summarySuffix, askSuffix}) {
        const QString source = pathOf(in, *oldBase, suffix);
        const QString target = pathOf(in, *newBase, suffix);
        if (QFileInfo::exists(source) && !QFileInfo::exists(target))
            QFile::rename(source, target);  // a failed move leaves the file under the old name
    }
    // The old name lets go of its file name once nothing of it is left there.
    if (heldByOld && !hasFiles(in, *oldBase)) {
        owners.erase(*oldBase);
        writeOwners(in, owners);
    }
}

}  // namespace SeriesStore
