/*
 * Reads, writes and edits the user's list of summary templates. upsert() and remove() return
 * changed copies and touch no file, so a change lasts only when its result is passed to save().
 * load() gives an empty list for a file it cannot read, which is why save() examines the old file
 * before writing over it.
 */
#include "summary/TemplateStore.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/JsonFile.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace TemplateStore {

QString fileURL() { return AppPaths::root() + u"/templates.json"_s; }

std::vector<SummaryTemplate> load(const QString& url)
{
    return JsonFile::readObjectArray<SummaryTemplate>(url);  // one bad element rejects the file
}

namespace {

// Whether the file is missing or reads whole as templates.
bool readsWhole(const QString& url)
{
    if (!QFileInfo::exists(url))
        return true;
    // The templates built here are dropped; they are made only because fromJson() throws on a bad
    // element. A read that gives no value counts as false.
    return JsonFile::readJson<bool>(url, [](const QByteArray& bytes) {
               for (const QJsonValue& v : Json::parseArray(bytes))
                   SummaryTemplate::fromJson(Json::readObject(v, QString()));
               return true;
           }).value_or(false);
}

QString asideName(const QString& url)
{
    const QString folder = QFileInfo(url).absolutePath() + u'/';
    QString name = folder + u"templates-unreadable.json"_s;
    // Counts up to the first free name, so copies kept earlier stay as they are.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + u"templates-unreadable-"_s + QString::number(n) + u".json"_s;
    return name;
}

}  // namespace

void save(const std::vector<SummaryTemplate>& templates, const QString& url)
{
    const QString folder = QFileInfo(url).absolutePath();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw FileError(folder, u"the folder could not be made"_s);
    if (QFileInfo(url).isFile() && !readsWhole(url)) {
        const QString aside = asideName(url);
        // The copy has to succeed before the write below; otherwise the exception leaves the old
        // file in place.
        if (!QFile::copy(url, aside))
            throw FileError(aside, u"the unreadable templates could not be kept aside"_s);
    }
    AtomicFile::write(url, Json::write(JsonFile::arrayJson(templates), {.pretty = true}));
}

std::vector<SummaryTemplate> upsert(const SummaryTemplate& edited, const std::vector<SummaryTemplate>& list)
{
    const QString name = edited.name.trimmed();
    const QString instruction = edited.instruction.trimmed();
    if (name.isEmpty() || instruction.isEmpty())
        return list;
    QString id = edited.id;
    // The first group of a UUID has exactly 8 hexadecimal digits, so no hyphen gets into the id.
    if (id.isEmpty())
        id = u"custom-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    std::vector<SummaryTemplate> out = list;
    const SummaryTemplate value{id, name, instruction};
    for (SummaryTemplate& t : out)
        if (t.id == id) {
            // Overwriting in place keeps the template's position in the list. An id that is set
            // but not found is appended below under that same id.
            t = value;
            return out;
        }
    out.push_back(value);
    return out;
}

std::vector<SummaryTemplate> remove(const QString& id, const std::vector<SummaryTemplate>& list)
{
    std::vector<SummaryTemplate> out = list;
    std::erase_if(out, [&](const SummaryTemplate& t) { return t.id == id; });
    return out;
}

}  // namespace TemplateStore
