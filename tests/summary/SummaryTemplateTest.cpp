/*
 * Covers the built-in templates, the lookup that joins them with the user's own, and the JSON file
 * that keeps the user's own. The editing calls take a list and return the changed one; nothing
 * reaches the disk until save is called with a path. The last test follows what save does with an
 * old file it cannot read and with a path it cannot write to.
 */
#include "base/FileError.h"
#include "summary/SummaryTemplate.h"
#include "summary/TemplateStore.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(SummaryTemplate, BuiltInsAndDefaults)
{
    const auto& all = SummaryTemplate::builtIns();
    QStringList ids;
    for (const SummaryTemplate& t : all)
        ids.append(t.id);
    // The order counts as well as the ids: PromptsTest takes the lecture template by its index 1.
    EXPECT_EQ(ids, (QStringList{u"talk"_s, u"lecture"_s, u"quotes"_s, u"actions"_s, u"qa"_s, u"meeting"_s}));
    const SummaryTemplate& meeting = SummaryTemplate::defaultFor(RecordingKind::inPerson);
    EXPECT_EQ(meeting.id, u"meeting"_s);
    EXPECT_EQ(meeting.name, u"会议纪要"_s);
    EXPECT_EQ(meeting.displayName(), u"会议纪要"_s);
    EXPECT_TRUE(meeting.instruction.startsWith(u"这是一场会议的录音转写。"_s));
    EXPECT_TRUE(meeting.instruction.contains(u"- [ ] 事项 —— 负责人：某某；截止：某时（转写里没提到就写\"未明确\"）"_s));
    EXPECT_EQ(meeting.instruction.count(u'\n'), 18);  // 19 lines, no line feed after the last
    EXPECT_EQ(SummaryTemplate::defaultFor(RecordingKind::online), SummaryTemplate::talk());

    // The English instructions keep their dashes and ellipses.
    const QString talk = SummaryTemplate::talk().instructionFor(true);
    EXPECT_TRUE(talk.contains(u"in 1–2 sentences"_s));
    EXPECT_TRUE(talk.contains(u"- **Q**: …  **A**: … [HH:MM:SS]"_s));
    EXPECT_TRUE(talk.endsWith(u"(Only if there was a Q&A. Otherwise leave this section out.)"_s));
    EXPECT_EQ(SummaryTemplate::talk().instructionFor(false), SummaryTemplate::talk().instruction);
    // A template of the user's has only one instruction and one name, so asking for English
    // returns the text as it was written.
    const SummaryTemplate custom{u"custom-0a1b2c3d"_s, u"我的"_s, u"只写三句话。"_s};
    EXPECT_EQ(custom.instructionFor(true), u"只写三句话。"_s);
    EXPECT_EQ(custom.displayName(), u"我的"_s);
}

TEST(SummaryTemplate, LookupPrefersBuiltIns)
{
    // The first entry takes the id of a built-in. Lookup has to return the built-in's name, not
    // this one.
    const std::vector<SummaryTemplate> custom = {{u"talk"_s, u"冒名"_s, u"x"_s}, {u"custom-00000001"_s, u"A"_s, u"a"_s}};
    EXPECT_EQ(SummaryTemplate::find(u"talk"_s, custom)->name, u"线上分享"_s);
    EXPECT_EQ(SummaryTemplate::find(u"custom-00000001"_s, custom)->name, u"A"_s);
    // Ids are compared with case, and an unknown id gives an empty result rather than a default
    // template.
    EXPECT_FALSE(SummaryTemplate::find(u"Talk"_s, custom));
    EXPECT_FALSE(SummaryTemplate::find(u"custom-ffffffff"_s, custom));
}

TEST(TemplateStore, EditingAndTheFile)
{
    TempHome home;
    std::vector<SummaryTemplate> list;
    EXPECT_EQ(TemplateStore::upsert({QString(), u" \n "_s, u"写点什么"_s}, list), list);  // blank name
    // An empty id asks for a new template: it gets a fresh id and is appended, with the blanks
    // around name and instruction removed.
    list = TemplateStore::upsert({QString(), u"  周报 \n"_s, u"\n本周做了什么\n"_s}, list);
    // Names need not be unique. The same name with an empty id adds a second entry and leaves the
    // first alone.
    list = TemplateStore::upsert({QString(), u"周报"_s, u"另一份"_s}, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0].id, list[1].id);
    EXPECT_TRUE(QRegularExpression(u"^custom-[0-9a-f]{8}$"_s).match(list[0].id).hasMatch());
    EXPECT_EQ(list[0].name, u"周报"_s);
    EXPECT_EQ(list[0].instruction, u"本周做了什么"_s);
    list = TemplateStore::upsert({list[0].id, u"改名"_s, u"新的"_s}, list);
    EXPECT_EQ(list[0].name, u"改名"_s);  // same place, same id
    EXPECT_EQ(TemplateStore::remove(u"nope"_s, list), list);
    // The id of a built-in is like any unknown id here, because the list holds only the user's own
    // templates.
    EXPECT_EQ(TemplateStore::remove(u"talk"_s, list).size(), 2u);

    // Nothing has made lib/sub yet, so save has to create the folders on the way.
    const QString url = home.path(u"lib/sub/templates.json"_s);
    TemplateStore::save(list, url);
    EXPECT_EQ(TemplateStore::load(url), list);
    const QByteArray bytes = readFile(url);
    // Fixes the layout on disk: two spaces per level, a space on both sides of the colon, and the
    // id first.
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"id\" : \"custom-"));
    EXPECT_FALSE(bytes.contains("talk"));

    // The second element lacks its instruction. Neither this nor a missing file throws; both load
    // as an empty list.
    writeFile(url, R"([{"id":"custom-00000001","name":"A","instruction":"a"},{"id":"custom-2","name":"B"}])");
    EXPECT_TRUE(TemplateStore::load(url).empty());  // one bad element rejects the file
    EXPECT_TRUE(TemplateStore::load(home.path(u"missing.json"_s)).empty());
}

TEST(TemplateStore, WhatCannotBeReadIsKeptAsideAndAFailedWriteThrows)
{
    TempHome home;
    const QString url = home.path(u"lib/templates.json"_s);
    const std::vector<SummaryTemplate> list = {{u"custom-00000001"_s, u"周报"_s, u"本周做了什么"_s}};
    // Three ways to be unreadable: valid JSON with a field missing, no JSON at all, and bytes that
    // are not valid UTF-8.
    const QByteArray broken[] = {
        R"([{"id":"custom-00000002","name":"B"}])",
        "not json at all",
        "\xff\xfe[]",
    };
    for (const QByteArray& before : broken) {
        writeFile(url, before);
        // Save has to look at the old file before it writes. Without that step the unreadable
        // content would simply be overwritten.
        TemplateStore::save(list, url);
        EXPECT_EQ(TemplateStore::load(url), list);
    }
    // Copies are numbered from the second on, so a later one does not replace an earlier one, and
    // each keeps its bytes unchanged.
    EXPECT_EQ(readFile(home.path(u"lib/templates-unreadable.json"_s)), broken[0]);
    EXPECT_EQ(readFile(home.path(u"lib/templates-unreadable-2.json"_s)), broken[1]);
    EXPECT_EQ(readFile(home.path(u"lib/templates-unreadable-3.json"_s)), broken[2]);
    TemplateStore::save(list, url);
    EXPECT_FALSE(QFile::exists(home.path(u"lib/templates-unreadable-4.json"_s))) << "a readable file is not kept";

    // A folder where the file belongs: nothing is written, and the caller hears of it.
    const QString blocked = home.path(u"other/templates.json"_s);
    // Writing a file below templates.json turns that path into a folder. Its content must still be
    // there after the failed save.
    writeFile(blocked + u"/inside"_s, "x");
    EXPECT_THROW(TemplateStore::save(list, blocked), FileError);
    EXPECT_EQ(readFile(blocked + u"/inside"_s), "x");
}
