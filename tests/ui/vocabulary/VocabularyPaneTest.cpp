/*
 * Drives VocabularyPane through its public calls and checks the outcome in the model, the notice
 * texts and the saved files. Words and recordings are often put in place first; pane() then builds
 * the pane on what make() returns, and the test reads rows, counts and messages back. Suggestions
 * and unneeded terms are worked out in the background, so tests that look at them call settled()
 * first. A sheet also closes with a delay, which is why settle() precedes a check that the editor
 * is gone. Lookups by id use the lower-case form of a term, such as claude for Claude.
 */
#include "app/ModelFixture.h"

#include "base/Json.h"
#include "base/Settings.h"
#include "library/CleanupState.h"
#include "ui/vocabulary/VocabularyPane.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/TypelessDictionary.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordListFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Holds one pane per test on top of the fixture's model. Helpers that go through model directly,
// such as many() and wrongsOf(), are called after make() or pane() has run.
class VocabularyPaneTest : public ModelFixture {
protected:
    VocabularyPane& pane()
    {
        // Built on first use, so a test can store recordings and add words before the pane first
        // reads them. Later calls return the same pane, with its query, selection and notice
        // intact.
        if (!pane_)
            pane_ = std::make_unique<VocabularyPane>(make());
        return *pane_;
    }
    void TearDown() override
    {
        // The pane was built on the fixture's model, so it has to go before the base class tears
        // its own part down.
        pane_.reset();
        ModelFixture::TearDown();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        // The bytes are written exactly as given, which lets a test choose the encoding, line ends
        // and broken content itself.
        const QString path = home.path(name);
        writeFile(path, bytes);
        return path;
    }
    QStringList wrongsOf(const QString& id)
    {
        for (const VocabularyItem& item : model->vocabularyItems())
            if (item.id() == id)
                return item.wrongs;
        // An unknown id and a term without spellings both give an empty list, so an empty result
        // alone doesn't prove that the term is listed.
        return {};
    }

    // The terms of the rows the page shows, in order.
    QStringList shown()
    {
        QStringList terms;
        for (const VocabularyItem& item : pane().rows()->items())
            terms.append(item.term);
        return terms;
    }
    // What the word file and the rules file hold now.
    QStringList storedTerms() { return Vocabulary::load(Vocabulary::fileURL()); }
    // Reads the file rather than the model, so a match also proves that the change was saved.
    std::vector<ReplacementRule> storedRules() { return ReplacementRules::load(ReplacementRules::fileURL()); }
    // Adds term0 to term(n-1) in one call. The names repeat from call to call, so a second call in
    // the same test would mostly offer words already listed.
    void many(int n)
    {
        QStringList terms;
        for (int i = 0; i < n; ++i)
            terms.append(u"term"_s + QString::number(i));
        model->addVocabulary(terms, VocabularySource::manual);
    }
    // A proofread recording: its raw text as recognised and the proofread text.
    void proofread(const QString& title, int day, const QString& raw, const QString& fixed, const QStringList& terms)
    {
        const SessionMeta meta = addRecording(day, title);
        library().saveTranscript({{0, 2, raw}}, meta.id);
        CleanupState state;
        state.terms = terms;
        // The proofread paragraph covers the same 0 to 2 span as the raw one, so the two texts
        // describe the same stretch of the recording.
        state.paragraphs = {{0, 2, fixed}};
        writeFile(library().cleanedURL(meta.id), Json::write(state.toJson()));
    }
    // The assertion ends only this helper when the wait runs out: the failure is recorded, but the
    // calling test carries on with its next line.
    void settled() { ASSERT_TRUE(waitFor([&] { return !pane().insightsPending(); })); }

    std::unique_ptr<VocabularyPane> pane_;
};

}  // namespace

// A file row for a listed term adds no word, yet its spelling is still taken and its way of
// writing the term wins.
TEST_F(VocabularyPaneTest, ImportingSpellingsForListedTerms)
{
    VocabularyPane& p = pane();
    model->addVocabulary({u"ChatGPT"_s}, VocabularySource::manual);
    const QString list = file(u"list.csv"_s, "ChatGPT,chat gpt\n");
    p.importFile(list);
    // The notice counts new words only, so it reports none although the row has just added a
    // spelling.
    EXPECT_EQ(p.notice(), u"没有新词，都已经在词库里了"_s);
    EXPECT_EQ(wrongsOf(u"chatgpt"_s), QStringList{u"chat gpt"_s});
    const auto rules = model->replacementRules();
    p.importFile(list);  // the same file again changes nothing
    EXPECT_EQ(model->replacementRules(), rules);

    // Both columns differ from the list only in case. The term is rewritten from ChatGPT to
    // chatgpt, while the spelling counts as the one already there and keeps its first form.
    p.importFile(file(u"respell.csv"_s, "chatgpt,Chat GPT\n"));
    EXPECT_EQ(model->vocabulary(), QStringList{u"chatgpt"_s});
    EXPECT_EQ(wrongsOf(u"chatgpt"_s), QStringList{u"chat gpt"_s});
}

TEST_F(VocabularyPaneTest, ImportingMoreThanTheListHolds)
{
    QByteArray rows;
    // Each row is a term, a tab and one spelling, for example term7 and x7, so words and rules can
    // be counted against each other.
    for (int i = 0; i < 600; ++i)
        rows += "term" + QByteArray::number(i) + "\tx" + QByteArray::number(i) + "\n";
    pane().importFile(file(u"many.txt"_s, rows));
    EXPECT_EQ(pane().notice(), u"新加了 500 个词"_s);
    EXPECT_EQ(model->vocabulary().size(), 500);
    EXPECT_EQ(model->replacementRules().size(), 500u);  // the spellings of rows past the 500th go with them
    // Nothing is added here either, but because the list is full the notice says so instead of
    // claiming that the word was already listed.
    pane().importFile(file(u"more.txt"_s, "another\n"));
    EXPECT_EQ(pane().notice(), pane().fullNotice());
    EXPECT_EQ(pane().fullNotice(), u"词库已满（最多 500 个），先删掉一些不常用的词再加。"_s);
}

TEST_F(VocabularyPaneTest, ImportNotices)
{
    struct Case {
        QString name;
        QByteArray bytes;
        QString notice;
    };
    // The three outcomes of an import: a file that can't be read, a readable file without words (a
    // Markdown heading is not a word), and a file that adds some.
    const Case cases[] = {
        {u"broken.xlsx"_s, "not a zip", u"读不了这个文件：请确认它是文本、Markdown、CSV 或 Excel（.xlsx）文件"_s},
        {u"empty.md"_s, "# 只有标题\n", u"这个文件里没找到词：每行一个词，或把词放在表格的第一列"_s},
        {u"two.txt"_s, "A\nB\n", u"新加了 2 个词"_s},
    };
    // The cases share one pane and one list. The last one leaves A and B behind, and the source
    // check after the loop relies on that.
    for (const Case& c : cases) {
        pane().importFile(file(c.name, c.bytes));
        EXPECT_EQ(pane().notice(), c.notice) << c.name.toStdString();
    }
    EXPECT_EQ(model->vocabularyMeta().value(u"a"_s).source, VocabularySource::file);
}

// Exports an empty list and then a filled one in both formats, and reads each file back into a
// cleared list.
TEST_F(VocabularyPaneTest, ExportsThatReadBack)
{
    VocabularyPane& p = pane();
    const QString text = home.path(u"out.txt"_s), csv = home.path(u"out.csv"_s);
    p.exportList(text, false);
    EXPECT_EQ(readFile(text), "");
    EXPECT_EQ(p.notice(), u"已导出 0 个词：每行一个词，认错的写法在 Tab 后面，可以再导入"_s);
    p.exportList(csv, true);
    // Even without words the CSV has a byte order mark and a header row ending in CRLF. The header
    // is not read back as a word, since the later import counts exactly 3.
    EXPECT_EQ(readFile(csv), "\xEF\xBB\xBF词,常被认错成\r\n");
    EXPECT_EQ(p.notice(), u"已导出 0 个词：第一列是词，第二列是常被认错成的写法，改完可以再导入"_s);

    model->addVocabulary({u"Zeta"_s, u"say \"hi\""_s, u"克劳德"_s}, VocabularySource::manual);
    // The spelling =x begins like a spreadsheet formula and must come back from both formats
    // unchanged.
    model->updateWord(u"克劳德"_s, u"克劳德"_s, {u"cloud"_s, u"=x"_s});
    // Exports are written in alphabetical order and an import keeps the order of the file, so the
    // sorted list can be compared with the unsorted one after the import.
    const auto before = VocabularyBook::sorted(model->vocabularyItems(), VocabularyBook::Sort::alphabet);
    p.exportList(text, false);
    p.exportList(csv, true);
    // Spellings follow the term after a tab, joined by 、, and there is no line end after the last
    // row. Quotes stay as they are in the text format.
    EXPECT_EQ(readFile(text), "say \"hi\"\nZeta\n克劳德\tcloud、=x");
    for (const QString& path : {text, csv}) {
        // Words and rules are cleared separately. If old rules stayed, the spellings could match
        // even when the file had lost them.
        model->setVocabulary({});
        model->setReplacementRules({});
        p.importFile(path);
        EXPECT_EQ(p.notice(), u"新加了 3 个词"_s) << path.toStdString();
        const auto after = model->vocabularyItems();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].term, before[i].term);
            EXPECT_EQ(after[i].wrongs, before[i].wrongs);
        }
    }

    // The folder doesn't exist, so the write fails. The expected prefix is 5 characters long, and
    // a size above 5 shows that a reason follows it.
    p.exportList(home.path(u"no/such/folder/out.txt"_s), false);
    EXPECT_TRUE(p.notice().startsWith(u"没能导出："_s)) << p.notice().toStdString();
    EXPECT_GT(p.notice().size(), 5);
    EXPECT_EQ(p.exportName(true), u"Orlatch 词库.csv"_s);
}

TEST_F(VocabularyPaneTest, EveryExportReadsBackWhatTheListTook)
{
    VocabularyPane& p = pane();
    // Each value as a term and as a misheard spelling: the list either refuses it
    // or both exports carry it whole.
    struct Case {
        QString value;
        bool term;
        bool spelling;
    };
    // The two flags say whether the value is accepted as a term and as a spelling. A tab is
    // refused only in a term and | only in a spelling, while other line separators and a lone
    // surrogate are refused in both. Leading apostrophes and equals signs are ordinary text and
    // must survive the CSV.
    const Case cases[] = {
        {u"a\tb"_s, false, true},     {u"a\vb"_s, false, false},      {u"a\fb"_s, false, false},
        {u"a\u0085b"_s, false, false}, {u"a\u2028b"_s, false, false}, {u"a\u2029b"_s, false, false},
        {u"a|b"_s, true, false},       {u"'=x"_s, true, true},         {u"''=x"_s, true, true},
        {u"'+1"_s, true, true},        {u"=sum(1)"_s, true, true},     {u"say \"hi\""_s, true, true},
        {QString::fromUtf16(u"x\xD800y"), false, false}, {u"'plain"_s, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        model->setVocabulary({});
        model->setReplacementRules({});
        // Base is added beside the value so that a listed term can carry it as a spelling even
        // when the value itself is refused as a term.
        model->addVocabulary({c.value, u"Base"_s}, VocabularySource::manual);
        model->updateWord(u"base"_s, u"Base"_s, {c.value, u"other"_s});
        EXPECT_EQ(model->vocabulary().contains(c.value), c.term);
        EXPECT_EQ(wrongsOf(u"base"_s).contains(c.value), c.spelling);
        // Taken after the list has accepted or refused the value, so the round trip is measured
        // against what was really stored.
        const auto before = VocabularyBook::sorted(model->vocabularyItems(), VocabularyBook::Sort::alphabet);
        // The text round goes first, and the CSV round then exports the list which that import
        // rebuilt. Both are compared with the same starting list.
        for (const bool csv : {false, true}) {
            const QString path = home.path(csv ? u"round.csv"_s : u"round.txt"_s);
            p.exportList(path, csv);
            model->setVocabulary({});
            model->setReplacementRules({});
            p.importFile(path);
            const auto after = VocabularyBook::sorted(model->vocabularyItems(), VocabularyBook::Sort::alphabet);
            // A fatal check, because the loop below uses the same index into both lists.
            ASSERT_EQ(after.size(), before.size()) << (csv ? "csv" : "text");
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i].term, before[i].term) << (csv ? "csv" : "text");
                EXPECT_EQ(after[i].wrongs, before[i].wrongs) << (csv ? "csv" : "text");
            }
        }
    }

    // A UTF-16 list with a broken character: refused, not turned into "?".
    QByteArray utf16("\xFF\xFE");
    // Writes the low byte first, as the FF FE mark announces: the letter o becomes 6F 00. The
    // literal is split before d because a hex escape takes every hex digit after it and would
    // swallow that letter.
    for (const char16_t u : std::u16string(u"ok\nb\xD800" u"d\n"))
        utf16.append(char(u & 0xFF)).append(char(u >> 8));
    model->setVocabulary({});
    p.importFile(file(u"broken.txt"_s, utf16));
    EXPECT_EQ(model->vocabulary(), QStringList{u"ok"_s});
}

// Without the other app's folder the import only explains what to do; once an entry file is there,
// the words come in under their own source.
TEST_F(VocabularyPaneTest, TheOutsideDictationAppsWords)
{
    VocabularyPane& p = pane();
    EXPECT_FALSE(p.typelessAvailable());  // the import entry stays hidden
    p.importTypeless();
    EXPECT_EQ(p.notice(), u"没读到 Typeless 的词典：请先在 Typeless 里打开一次「词典」页面，再回来导入"_s);

    const QString folder = TypelessDictionary::defaultURL();
    QDir().mkpath(folder);
    const QByteArray key = "https://api.typeless.test/user/dictionary/list";
    // Builds an entry by hand: 12 filler bytes, 4 bytes of key length with the low byte first, 8
    // zero bytes, then the key at offset 24 and the JSON right behind it. The key is 46 bytes
    // long, so the length reads 46, 0, 0, 0; one longer than 255 would need the second byte too.
    QByteArray bytes(12, 'x');
    for (int i = 0; i < 4; ++i)
        bytes.append(char(i == 0 ? key.size() : 0));
    bytes += QByteArray(8, '\0') + key + R"({"data":{"words":[{"term":"Orlatch","auto":false}]}})";
    writeFile(folder + u"/entry_0"_s, bytes);
    EXPECT_TRUE(p.typelessAvailable());
    p.importTypeless();
    EXPECT_EQ(p.notice(), u"新加了 1 个词"_s);
    EXPECT_EQ(model->vocabularyMeta().value(u"orlatch"_s).source, VocabularySource::typeless);
}

TEST_F(VocabularyPaneTest, SearchAndFilter)
{
    make().addVocabulary({u"ChatGPT"_s, u"Claude"_s}, VocabularySource::manual);
    model->updateWord(u"chatgpt"_s, u"ChatGPT"_s, {u"chat gpt"_s});
    VocabularyPane& p = pane();
    struct Case {
        QString query;
        VocabularyBook::Show show;
        QStringList shown;
    };
    // Blanks around a query are ignored, so one made of spaces shows the whole list. Unneeded
    // gives nothing here because no recording has been stored.
    const Case cases[] = {
        {u" GPT"_s, VocabularyBook::Show::all, {u"ChatGPT"_s}},
        {u"chat g"_s, VocabularyBook::Show::all, {u"ChatGPT"_s}},  // through its misheard spelling
        {u"   "_s, VocabularyBook::Show::all, {u"Claude"_s, u"ChatGPT"_s}},
        {{}, VocabularyBook::Show::plain, {u"Claude"_s}},
        {{}, VocabularyBook::Show::withRules, {u"ChatGPT"_s}},
        {{}, VocabularyBook::Show::unneeded, {}},
        {u"nothing"_s, VocabularyBook::Show::all, {}},
    };
    // Query and filter stay set on the pane, so each case sets both rather than inherit one from
    // the case before.
    for (const Case& c : cases) {
        p.setQuery(c.query);
        p.setShow(c.show);
        EXPECT_EQ(shown(), c.shown) << c.query.toStdString() << " " << int(c.show);
    }
    // The last case leaves no rows on a list that isn't empty, which gives the no-match text
    // rather than the one for an empty list.
    EXPECT_EQ(p.emptyText(), u"没有匹配的词"_s);
    // Both counts cover the whole list, not the rows on show: 1 rule and 2 words while the filter
    // shows none.
    EXPECT_EQ(p.ruleCountText(), u"1 个带替换规则"_s);
    EXPECT_EQ(p.termCountText(), u"2 / 500 个词"_s);
}

TEST_F(VocabularyPaneTest, SortOrders)
{
    // Two calls with different sources: the names are manual, the Latin words are suggestions. The
    // order within each call matters to the expectations below.
    make().addVocabulary({u"张三"_s, u"李四"_s}, VocabularySource::manual);
    model->addVocabulary({u"item10"_s, u"Item9"_s, u"apple"_s}, VocabularySource::suggestion);
    VocabularyPane& p = pane();
    EXPECT_EQ(shown(), (QStringList{u"apple"_s, u"Item9"_s, u"item10"_s, u"李四"_s, u"张三"_s}));  // same date: later first
    // Index 1 is the second label, by letter or pinyin. Case is ignored and digits compare as
    // numbers, so Item9 precedes item10; Chinese terms follow the Latin ones, with li before
    // zhang.
    p.setSortIndex(1);
    EXPECT_EQ(shown(), (QStringList{u"apple"_s, u"Item9"_s, u"item10"_s, u"李四"_s, u"张三"_s}));
    // Manual words come before suggested ones, and within a source the words keep the order in
    // which they were added.
    p.setSort(VocabularyBook::Sort::source);
    EXPECT_EQ(shown(), (QStringList{u"张三"_s, u"李四"_s, u"item10"_s, u"Item9"_s, u"apple"_s}));
    EXPECT_EQ(p.sortLabels(), (QStringList{u"最近加入"_s, u"按字母 / 拼音"_s, u"按来源"_s}));
}

TEST_F(VocabularyPaneTest, TheTermCountTurnsNearTheLimit)
{
    make();
    // One below the turning point: 479 words are not yet near the limit of 500, and the 480th
    // makes it so.
    many(479);
    EXPECT_FALSE(pane().nearLimit());
    model->addVocabulary({u"one more"_s}, VocabularySource::manual);
    EXPECT_TRUE(pane().nearLimit());
    EXPECT_EQ(pane().termCountText(), u"480 / 500 个词"_s);
}

TEST_F(VocabularyPaneTest, AddSheet)
{
    make().addVocabulary({u"ChatGPT"_s}, VocabularySource::manual);
    VocabularyPane& p = pane();
    // Leaves a notice on the page, so that the save below can be seen to take it away.
    p.reportAdded(0);
    ASSERT_TRUE(p.hasNotice());

    // Listed in another case, no spellings: nothing changes and the notice goes.
    p.openAdd();
    ASSERT_TRUE(p.editor());
    EXPECT_EQ(p.editor()->title(), u"加词"_s);
    p.editor()->setTerm(u"chatgpt"_s);
    EXPECT_TRUE(p.editor()->save());
    EXPECT_FALSE(p.hasNotice());
    EXPECT_EQ(storedTerms(), QStringList{u"ChatGPT"_s});
    settle();
    EXPECT_FALSE(p.editor());

    // With spellings it respells the listed term and replaces its spellings.
    model->updateWord(u"chatgpt"_s, u"ChatGPT"_s, {u"old"_s});
    p.openAdd();
    p.editor()->setTerm(u"chatGPT"_s);
    p.editor()->setWrongs(u"chat gpt、qiao"_s);
    // The typed spellings replace the old one instead of joining it, so the stored rule holds chat
    // gpt and qiao only.
    p.editor()->save();
    EXPECT_EQ(storedTerms(), QStringList{u"chatGPT"_s});
    EXPECT_EQ(storedRules(), (std::vector<ReplacementRule>{{{u"chat gpt"_s, u"qiao"_s}, u"chatGPT"_s}}));

    // A new term into a full list.
    many(499);
    ASSERT_EQ(model->vocabulary().size(), 500);
    p.openAdd();
    p.editor()->setTerm(u"Newcomer"_s);
    p.editor()->save();
    EXPECT_EQ(p.notice(), p.fullNotice());
    EXPECT_FALSE(storedTerms().contains(u"Newcomer"_s));
}

TEST_F(VocabularyPaneTest, EditSheet)
{
    make().addVocabulary({u"Claude"_s}, VocabularySource::manual);
    model->updateWord(u"claude"_s, u"Claude"_s, {u"cloud"_s, u"clod"_s});
    VocabularyPane& p = pane();
    // Opens by id, the lower-case term. The sheet shows the stored spellings joined by 、.
    p.openEdit(u"claude"_s);
    ASSERT_TRUE(p.editor());
    EXPECT_EQ(p.editor()->title(), u"编辑"_s);
    EXPECT_EQ(p.editor()->term(), u"Claude"_s);
    EXPECT_EQ(p.editor()->wrongs(), u"cloud、clod"_s);
    p.editor()->setTerm(u"Claude AI"_s);
    p.editor()->setWrongs(u"cloud ai"_s);
    p.editor()->save();
    EXPECT_EQ(storedTerms(), QStringList{u"Claude AI"_s});
    // Renaming moves the rule with the term: the stored rule points to the new name, and nothing
    // is left under the old one.
    EXPECT_EQ(storedRules(), (std::vector<ReplacementRule>{{{u"cloud ai"_s}, u"Claude AI"_s}}));
    EXPECT_FALSE(p.hasNotice());

    // The id has followed the rename, so the word is now found as claude ai.
    p.openEdit(u"claude ai"_s);
    p.editor()->setTerm(u"Changed"_s);
    p.editor()->cancel();
    settle();
    EXPECT_FALSE(p.editor());
    EXPECT_EQ(storedTerms(), QStringList{u"Claude AI"_s});
}

TEST_F(VocabularyPaneTest, ATermTheListRefusesKeepsTheSheetOpenWithTheReason)
{
    make().addVocabulary({u"Claude"_s}, VocabularySource::manual);
    VocabularyPane& p = pane();
    struct Case {
        QString term;
        QString wrongs;
        QString reason;
    };
    // Each value passes the sheet's own check but is turned down by the list, with a reason that
    // names the character at fault. In the last case the term is fine and the spelling is what
    // stops the save.
    const Case cases[] = {
        {u"a、b"_s, {}, u"正确写法里不能有逗号、顿号或分号：词库在这些地方把词分开。"_s},
        {u"me@example.com"_s, {}, u"正确写法里不能有「@」。"_s},
        {u"a\tb"_s, {}, u"正确写法里不能有换行或 Tab。"_s},
        {u"a\u2028b"_s, {}, u"正确写法里不能有换行或 Tab。"_s},
        {u"GPT"_s, u"G|P|T"_s, u"认错的写法里不能有「|」：导入词表时会在这里分开。"_s},
    };
    for (const bool adding : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((adding ? "add " : "edit ") + c.term.toStdString());
            if (adding)
                p.openAdd();
            else
                p.openEdit(u"claude"_s);
            ASSERT_TRUE(p.editor());
            p.editor()->setTerm(c.term);
            p.editor()->setWrongs(c.wrongs);
            // Shows that the refusal comes from the save itself and not from a disabled button.
            ASSERT_TRUE(p.editor()->canSave());
            EXPECT_FALSE(p.editor()->save());
            // A close takes effect only after pending events have run. Checking earlier would find
            // the sheet open even if it was about to go.
            settle();
            ASSERT_TRUE(p.editor());  // still open
            EXPECT_EQ(p.editor()->refusal(), c.reason);
            EXPECT_EQ(storedTerms(), QStringList{u"Claude"_s});
            EXPECT_TRUE(storedRules().empty());
            // Closes the sheet completely, so the next case starts from a new one without the last
            // text or reason.
            p.editor()->cancel();
            settle();
        }
    }
}

TEST_F(VocabularyPaneTest, PasteSheet)
{
    make().addVocabulary({u"Kafka"_s}, VocabularySource::starter);
    VocabularyPane& p = pane();
    p.openPaste();
    ASSERT_TRUE(p.paste());
    p.paste()->setText(u"kafka\nRedis、Flink"_s);
    EXPECT_EQ(p.paste()->countText(), u"3 个词"_s);  // the text's terms, listed ones too
    p.paste()->add();
    EXPECT_EQ(p.notice(), u"新加了 2 个词"_s);
    // Pasting leaves a listed term as it was written: Kafka stays although the text said kafka. A
    // file import would have respelled it.
    EXPECT_EQ(storedTerms(), (QStringList{u"Kafka"_s, u"Redis"_s, u"Flink"_s}));
    EXPECT_EQ(model->vocabularyMeta().value(u"redis"_s).source, VocabularySource::manual);

    p.openPaste();
    p.paste()->setText(u"REDIS"_s);
    p.paste()->add();
    EXPECT_EQ(p.notice(), u"没有新词，都已经在词库里了"_s);
    // 3 listed words and 497 more make 500. The same paste that gave the no-new-words notice above
    // now gives the full one.
    many(497);
    p.openPaste();
    p.paste()->setText(u"REDIS"_s);
    p.paste()->add();
    EXPECT_EQ(p.notice(), p.fullNotice());
}

TEST_F(VocabularyPaneTest, DeletingTheSelection)
{
    make().addVocabulary({u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s}, VocabularySource::manual);
    model->updateWord(u"gamma"_s, u"Gamma"_s, {u"gama"_s});
    VocabularyPane& p = pane();
    for (const QString& id : {u"alpha"_s, u"beta"_s, u"gamma"_s})
        p.toggle(id);
    // Narrows the rows after the selection was made. Gamma has a rule, so the plain filter hides
    // it, but the deletion still covers it.
    p.setQuery(u"a"_s);
    p.setShow(VocabularyBook::Show::plain);  // Gamma hidden, still selected
    EXPECT_EQ(shown(), (QStringList{u"Delta"_s, u"Beta"_s, u"Alpha"_s}));
    EXPECT_FALSE(p.cleanUpShown());
    p.requestDelete();
    ASSERT_TRUE(p.confirmDelete());
    EXPECT_EQ(p.deleteTitle(), u"删除选中的 3 个词？"_s);
    EXPECT_TRUE(p.deleteMessage().startsWith(u"其中 1 个词带着替换规则"_s)) << p.deleteMessage().toStdString();
    // Backing out closes the question and keeps all three selected, so the deletion can be asked
    // for again.
    p.cancelDeletion();
    EXPECT_FALSE(p.confirmDelete());
    EXPECT_EQ(p.selectedCount(), 3);
    p.requestDelete();
    p.confirmDeletion();
    EXPECT_EQ(storedTerms(), QStringList{u"Delta"_s});
    // Gamma was the only word with a rule, and its rule is deleted along with it.
    EXPECT_TRUE(storedRules().empty());
    EXPECT_EQ(p.selectedCount(), 0);
}

TEST_F(VocabularyPaneTest, ARowsDeleteTakesThatRowAlone)
{
    make().addVocabulary({u"Alpha"_s, u"Beta"_s, u"Gamma"_s}, VocabularySource::manual);
    VocabularyPane& p = pane();
    p.toggle(u"alpha"_s);
    p.toggle(u"beta"_s);
    // Asks about Gamma alone although two other rows are selected; the title says 1, not 3.
    p.remove(u"gamma"_s);
    EXPECT_EQ(p.deleteTitle(), u"删除选中的 1 个词？"_s);
    EXPECT_EQ(p.deleteMessage(), u"以后校对时不再按这些词的写法改。"_s);
    p.confirmDeletion();
    EXPECT_EQ(storedTerms(), (QStringList{u"Alpha"_s, u"Beta"_s}));
    // The selection is dropped after the deletion even though Alpha and Beta, which were selected,
    // are still listed.
    EXPECT_EQ(p.selectedCount(), 0);
}

TEST_F(VocabularyPaneTest, AnEmptyList)
{
    VocabularyPane& p = pane();
    EXPECT_EQ(p.emptyText(), u"词库是空的，点右上角「加词」或「导入」。"_s);
    EXPECT_EQ(p.termCountText(), u"0 / 500 个词"_s);
    model->addVocabulary({u"One"_s}, VocabularySource::manual);
    EXPECT_EQ(p.emptyText(), QString());
}

// Follows three suggestions from one recording: Kafka is ignored, Claude is added and Redis is
// left over.
TEST_F(VocabularyPaneTest, SuggestionsPickedAddedAndIgnored)
{
    // The three names stand in the proofread text and its terms but not in the raw text, so they
    // are words the recogniser got wrong.
    proofread(u"周一"_s, 1, u"cloud 和 卡夫卡 和 瑞迪斯"_s, u"Claude 和 Kafka 和 Redis"_s,
              {u"Claude"_s, u"Kafka"_s, u"Redis"_s});
    make().addVocabulary({u"Other"_s}, VocabularySource::manual);
    VocabularyPane& p = pane();
    settled();
    ASSERT_EQ(p.suggestionTerms(), (QStringList{u"Claude"_s, u"Kafka"_s, u"Redis"_s}));
    EXPECT_EQ(p.suggestionsTitle(), u"建议加入（3）"_s);
    EXPECT_EQ(p.suggestionHelp(u"Kafka"_s), u"出现在：周一"_s);
    EXPECT_EQ(p.addPickedText(), u"加入所选"_s);
    EXPECT_EQ(p.pickAllText(), u"全选"_s);

    // The same call picks everything and, once everything is picked, clears it again; the button
    // text tells which comes next.
    p.togglePickAll();
    EXPECT_EQ(p.pickAllText(), u"全不选"_s);
    EXPECT_EQ(p.addPickedText(), u"加入所选（3）"_s);
    p.togglePickAll();
    EXPECT_TRUE(p.pickedTerms().isEmpty());

    p.togglePick(u"Kafka"_s);
    p.ignorePicked();  // gone at once, before any refresh
    EXPECT_EQ(p.suggestionTerms(), (QStringList{u"Claude"_s, u"Redis"_s}));
    // Ignored terms are kept in the settings by their lower-case form.
    EXPECT_EQ(Settings::standard().stringList(u"vocabularyIgnored"_s), QStringList{u"kafka"_s});

    p.togglePick(u"Claude"_s);
    model->addVocabulary({u"Unrelated"_s}, VocabularySource::manual);  // a refresh for another reason
    settled();
    EXPECT_EQ(p.addPickedText(), u"加入所选（1）"_s);  // the pick survives it
    p.addPicked();
    EXPECT_EQ(p.notice(), u"新加了 1 个词"_s);
    EXPECT_EQ(model->vocabularyMeta().value(u"claude"_s).source, VocabularySource::suggestion);
    EXPECT_TRUE(p.pickedTerms().isEmpty());
    // Only Redis is left after the refresh: Claude is in the list now, and Kafka stays ignored.
    settled();
    EXPECT_EQ(p.suggestionTerms(), QStringList{u"Redis"_s});
}

TEST_F(VocabularyPaneTest, PickedSuggestionsIntoAFullList)
{
    proofread(u"周一"_s, 1, u"cloud"_s, u"Claude"_s, {u"Claude"_s});
    make();
    many(500);
    VocabularyPane& p = pane();
    settled();
    ASSERT_EQ(p.suggestionTerms(), QStringList{u"Claude"_s});
    p.togglePick(u"Claude"_s);
    p.addPicked();
    EXPECT_EQ(p.notice(), p.fullNotice());
    // Claude didn't get in, so after the refresh it is still offered.
    settled();
    EXPECT_EQ(p.suggestionTerms(), QStringList{u"Claude"_s});
}

TEST_F(VocabularyPaneTest, UnneededTermsAndTheCleanUp)
{
    // Raw and proofread text are the same, so Heard was recognised correctly without help. That
    // makes the suggested word unneeded.
    proofread(u"周一"_s, 1, u"Heard 写得对"_s, u"Heard 写得对"_s, {});
    make().addVocabulary({u"Heard"_s}, VocabularySource::suggestion);
    model->addVocabulary({u"Manual"_s}, VocabularySource::manual);
    VocabularyPane& p = pane();
    settled();
    p.setShow(VocabularyBook::Show::unneeded);
    EXPECT_EQ(shown(), QStringList{u"Heard"_s});
    EXPECT_TRUE(p.cleanUpShown());
    EXPECT_EQ(p.cleanUpText(), u"全部选中（1）"_s);
    p.selectAllVisible();
    EXPECT_FALSE(p.cleanUpShown());  // the selection buttons replace it
    EXPECT_EQ(p.deleteSelectedText(), u"删除所选（1）"_s);
    // With the selection gone, the hidden clean-up below can only come from there being no
    // unneeded rows left.
    p.clearSelection();
    model->updateWord(u"heard"_s, u"Heard"_s, {u"hurd"_s});
    EXPECT_TRUE(shown().isEmpty());  // with a misheard spelling it is needed
    EXPECT_FALSE(p.cleanUpShown());
}

TEST_F(VocabularyPaneTest, IssuesAndTheirFixes)
{
    // The first three terms differ only in a space, a hyphen or case and form one issue. Claude's
    // two spellings are common words, and one of them is also a listed term, which makes the other
    // three.
    make().addVocabulary({u"GPT 4"_s, u"GPT-4"_s, u"gpt4"_s, u"Claude"_s, u"cloud"_s}, VocabularySource::manual);
    model->updateWord(u"gpt 4"_s, u"GPT 4"_s, {u"g p t"_s});
    model->updateWord(u"gpt4"_s, u"gpt4"_s, {u"gee pee tee"_s});
    model->updateWord(u"claude"_s, u"Claude"_s, {u"cloud"_s, u"house"_s});
    VocabularyPane& p = pane();
    ASSERT_EQ(p.issues().size(), 4u) << p.issuesTitle().toStdString();
    const QVariantList rows = p.issueRows();
    // These read the rows fetched above, a snapshot that doesn't follow later fixes. Issues are
    // read again from the pane after each one.
    const auto text = [&](int i) { return rows[i].toMap().value(u"text"_s).toString(); };
    const auto actions = [&](int i) { return rows[i].toMap().value(u"actions"_s).toStringList(); };
    EXPECT_EQ(text(0), u"规则把「cloud」改成「Claude」，但「cloud」本身是常用词：所有录音里正常说的「cloud」也会被改掉"_s);
    EXPECT_EQ(text(1), u"规则把「house」改成「Claude」，但「house」本身是常用词：所有录音里正常说的「house」也会被改掉"_s);
    EXPECT_EQ(actions(1), QStringList{u"去掉这条写法"_s});
    EXPECT_EQ(text(2), u"「cloud」在词库里，但替换规则说它是「Claude」的错误写法"_s);
    EXPECT_EQ(actions(2), (QStringList{u"从词库删掉"_s, u"它是对的"_s}));
    EXPECT_EQ(text(3), u"写法几乎一样：「GPT 4」 「GPT-4」 「gpt4」"_s);
    EXPECT_EQ(actions(3), (QStringList{u"只留「GPT 4」"_s, u"只留「GPT-4」"_s, u"只留「gpt4」"_s}));
    EXPECT_EQ(p.issuesTitle(), u"需要看一下（4）"_s);

    p.resolveIssue(2, 1);  // "它是对的": cloud leaves Claude's rule, nothing else
    EXPECT_EQ(wrongsOf(u"claude"_s), QStringList{u"house"_s});
    EXPECT_TRUE(storedTerms().contains(u"cloud"_s));
    // One fix settles two issues: with cloud out of the rule, both its common-word warning and its
    // conflict with the list are gone. The rest move up, so house is now issue 0.
    ASSERT_EQ(p.issues().size(), 2u);

    p.resolveIssue(0, 0);  // the last spelling of Claude: its rule goes, the term stays
    EXPECT_TRUE(wrongsOf(u"claude"_s).isEmpty());
    EXPECT_TRUE(storedTerms().contains(u"Claude"_s));
    ASSERT_EQ(p.issues().size(), 1u);

    // The fix removes the two other terms but keeps their spellings, which are joined under GPT-4
    // in the order of the list.
    p.resolveIssue(0, 1);  // keep GPT-4
    EXPECT_EQ(storedTerms(), (QStringList{u"GPT-4"_s, u"Claude"_s, u"cloud"_s}));
    EXPECT_EQ(storedRules(), (std::vector<ReplacementRule>{{{u"g p t"_s, u"gee pee tee"_s}, u"GPT-4"_s}}));
    EXPECT_TRUE(p.issues().empty());
}

// The opposite choice to keeping the spelling as a word: Klod leaves the list but remains a
// spelling of Claude.
TEST_F(VocabularyPaneTest, AWrongSpellingTermRemoved)
{
    make().addVocabulary({u"Claude"_s, u"Klod"_s}, VocabularySource::manual);
    model->updateWord(u"claude"_s, u"Claude"_s, {u"Klod"_s});
    VocabularyPane& p = pane();
    // Only the conflict with the list is reported; Klod draws no common-word warning as cloud did.
    ASSERT_EQ(p.issues().size(), 1u);
    p.resolveIssue(0, 0);  // "从词库删掉"
    EXPECT_EQ(storedTerms(), QStringList{u"Claude"_s});
    EXPECT_EQ(wrongsOf(u"claude"_s), QStringList{u"Klod"_s});
    EXPECT_TRUE(p.issues().empty());
}
