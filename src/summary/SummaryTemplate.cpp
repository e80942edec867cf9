/*
 * Supplies the instruction templates for summaries and converts them to and from JSON. The
 * built-ins are made once, and their order matters: the first is the online default, the last the
 * in-person one. find() looks through them before the user's list, so a custom template with a
 * built-in's id is not reached. The id also selects the translated name and the English
 * instruction.
 */
#include "summary/SummaryTemplate.h"

#include "base/JsonReader.h"
#include "summary/EnglishPrompts.h"
#include "summary/PromptText.h"
#include "summary/TemplateStore.h"

using namespace Qt::StringLiterals;

namespace {

SummaryTemplate builtIn(const QString& id, const QString& name)
{
    // The id is part of the text's file name: "talk" reads "template-talk-zh.md".
    return {id, name, PromptText::text(u"template-"_s + id + u"-zh.md"_s)};
}

}  // namespace

const std::vector<SummaryTemplate>& SummaryTemplate::builtIns()
{
    // Filled on the first call and constant from then on, so the references handed out by talk()
    // and defaultFor() stay valid.
    static const std::vector<SummaryTemplate> all = {
        builtIn(u"talk"_s, u"线上分享"_s),   builtIn(u"lecture"_s, u"课堂笔记"_s), builtIn(u"quotes"_s, u"金句与数据"_s),
        builtIn(u"actions"_s, u"行动清单"_s), builtIn(u"qa"_s, u"只看问答"_s),      builtIn(u"meeting"_s, u"会议纪要"_s),
    };
    return all;
}

const SummaryTemplate& SummaryTemplate::talk() { return builtIns().front(); }

const SummaryTemplate& SummaryTemplate::defaultFor(RecordingKind kind)
{
    // Takes the last entry by position, so a template added after meeting would become the
    // in-person default.
    return kind == RecordingKind::inPerson ? builtIns().back() : talk();
}

std::optional<SummaryTemplate> SummaryTemplate::find(const QString& id,
                                                     const std::optional<std::vector<SummaryTemplate>>& custom)
{
    for (const SummaryTemplate& t : builtIns())
        if (t.id == id)
            return t;
    // An empty list that is passed in still counts as given; the file is read only when there is
    // none.
    const std::vector<SummaryTemplate> list = custom ? *custom : TemplateStore::load(TemplateStore::fileURL());
    for (const SummaryTemplate& t : list)
        if (t.id == id)
            return t;
    return std::nullopt;
}

bool SummaryTemplate::isBuiltIn() const
{
    const auto& all = builtIns();
    return std::any_of(all.begin(), all.end(), [&](const SummaryTemplate& t) { return t.id == id; });
}

QString SummaryTemplate::displayName() const
{
    // Chosen by id, not by the stored `name`. The texts are literals because the translation tools
    // collect them from the tr() calls.
    if (id == u"talk"_s)
        return tr("线上分享");
    if (id == u"lecture"_s)
        return tr("课堂笔记");
    if (id == u"quotes"_s)
        return tr("金句与数据");
    if (id == u"actions"_s)
        return tr("行动清单");
    if (id == u"qa"_s)
        return tr("只看问答");
    if (id == u"meeting"_s)
        return tr("会议纪要");
    return name;
}

QString SummaryTemplate::instructionFor(bool english) const
{
    // An id without an English text falls through to the template's own instruction, whatever
    // language that is in.
    if (english)
        if (const auto text = EnglishPrompts::instruction(id))
            return *text;
    return instruction;
}

Json::Value SummaryTemplate::toJson() const
{
    return Json::Object{{u"id"_s, id}, {u"name"_s, name}, {u"instruction"_s, instruction}};
}

SummaryTemplate SummaryTemplate::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"id"_s), r.string(u"name"_s), r.string(u"instruction"_s)};
}
