#include "summary/TemplateStore.h"

#include "base/AtomicFile.h"
#include "base/JsonFile.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace TemplateStore {

QString fileURL() { return AppPaths::root() + u"/templates.json"_s; }

std::vector<SummaryTemplate> load(const QString& url)
{
    return JsonFile::readObjectArray<SummaryTemplate>(url);  // one bad element rejects the file
}

void save(const std::vector<SummaryTemplate>& templates, const QString& url)
{
    try {
        QDir().mkpath(QFileInfo(url).absolutePath());
        AtomicFile::write(url, Json::write(JsonFile::arrayJson(templates), {.pretty = true}));
    } catch (const std::exception&) {
        // Nothing is shown or logged; the old file stays whole.
    }
}

std::vector<SummaryTemplate> upsert(const SummaryTemplate& edited, const std::vector<SummaryTemplate>& list)
{
    const QString name = edited.name.trimmed();
    const QString instruction = edited.instruction.trimmed();
    if (name.isEmpty() || instruction.isEmpty())
        return list;
    QString id = edited.id;
    if (id.isEmpty())
        id = u"custom-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    std::vector<SummaryTemplate> out = list;
    const SummaryTemplate value{id, name, instruction};
    for (SummaryTemplate& t : out)
        if (t.id == id) {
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
