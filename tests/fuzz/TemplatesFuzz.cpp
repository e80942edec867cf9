// templates.json, the user's own summary templates: read, edited and written back, with
// a file that does not read whole kept aside before it is replaced.
#include "Fuzz.h"

#include "base/JsonReader.h"
#include "summary/TemplateStore.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Loads the input as the template file, adds one template, saves, and requires the same list on
// reading back. The round trip then starts from that saved list. Since the save replaces the
// input, a file from which nothing was read must be found in the copy kept aside.
void Fuzz::one(QByteArrayView data)
{
    const QString folder = freshFolder(u"templates"_s);
    const QString file = folder + u"/templates.json"_s;
    writeBytes(file, data);
    const std::vector<SummaryTemplate> list = TemplateStore::load(file);
    const SummaryTemplate edited{u"custom-fuzz"_s, u"Fuzz"_s, u"Write it."_s};
    const std::vector<SummaryTemplate> changed = TemplateStore::upsert(edited, list);
    TemplateStore::save(changed, file);
    const std::vector<SummaryTemplate> saved = TemplateStore::load(file);
    check(saved == changed, "the saved templates read back otherwise");
    bool emptyList = false;
    try {
        emptyList = Json::parseArray(data.toByteArray()).isEmpty();
    } catch (const Json::DecodeError&) {
    }
    // An empty list has two causes. Input of [] holds nothing to lose and needs no copy; input
    // that fails to parse as an array leaves emptyList false, so its bytes must be in the copy.
    if (list.empty() && !emptyList)
        check(readBytes(folder + u"/templates-unreadable.json"_s) == data, "the unreadable templates were not kept");
    roundTripFrom(
        file, saved, [&] { return std::optional(TemplateStore::load(file)); },
        [&](const std::vector<SummaryTemplate>& templates) { TemplateStore::save(templates, file); });
}

void Fuzz::seeds(Seeds& out)
{
    const QString file = freshFolder(u"templates"_s) + u"/templates.json"_s;
    std::vector<SummaryTemplate> list;
    for (const QString& text : canaries())
        list = TemplateStore::upsert({{}, text, text + u"\n\n## "_s + text}, list);
    TemplateStore::save(list, file);
    out.addFile(file);
}
