#include "app/ModelFixture.h"

#include "ui/vocabulary/VocabularyPane.h"
#include "vocabulary/TypelessDictionary.h"
#include "vocabulary/WordListFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

class VocabularyPaneTest : public ModelFixture {
protected:
    VocabularyPane& pane()
    {
        if (!pane_)
            pane_ = std::make_unique<VocabularyPane>(make());
        return *pane_;
    }
    void TearDown() override
    {
        pane_.reset();
        ModelFixture::TearDown();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path(name);
        writeFile(path, bytes);
        return path;
    }
    QStringList wrongsOf(const QString& id)
    {
        for (const VocabularyItem& item : model->vocabularyItems())
            if (item.id() == id)
                return item.wrongs;
        return {};
    }

    std::unique_ptr<VocabularyPane> pane_;
};

}  // namespace

TEST_F(VocabularyPaneTest, ImportingSpellingsForListedTerms)
{
    VocabularyPane& p = pane();
    model->addVocabulary({u"ChatGPT"_s}, VocabularySource::manual);
    const QString list = file(u"list.csv"_s, "ChatGPT,chat gpt\n");
    p.importFile(list);
    EXPECT_EQ(p.notice(), u"没有新词，都已经在词库里了"_s);
    EXPECT_EQ(wrongsOf(u"chatgpt"_s), QStringList{u"chat gpt"_s});
    const auto rules = model->replacementRules();
    p.importFile(list);  // the same file again changes nothing
    EXPECT_EQ(model->replacementRules(), rules);

    p.importFile(file(u"respell.csv"_s, "chatgpt,Chat GPT\n"));
    EXPECT_EQ(model->vocabulary(), QStringList{u"chatgpt"_s});
    EXPECT_EQ(wrongsOf(u"chatgpt"_s), QStringList{u"chat gpt"_s});
}

TEST_F(VocabularyPaneTest, ImportingMoreThanTheListHolds)
{
    QByteArray rows;
    for (int i = 0; i < 600; ++i)
        rows += "term" + QByteArray::number(i) + "\tx" + QByteArray::number(i) + "\n";
    pane().importFile(file(u"many.txt"_s, rows));
    EXPECT_EQ(pane().notice(), u"新加了 500 个词"_s);
    EXPECT_EQ(model->vocabulary().size(), 500);
    EXPECT_EQ(model->replacementRules().size(), 500u);  // the spellings of rows past the 500th go with them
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
    const Case cases[] = {
        {u"broken.xlsx"_s, "not a zip", u"读不了这个文件：请确认它是文本、Markdown、CSV 或 Excel（.xlsx）文件"_s},
        {u"empty.md"_s, "# 只有标题\n", u"这个文件里没找到词：每行一个词，或把词放在表格的第一列"_s},
        {u"two.txt"_s, "A\nB\n", u"新加了 2 个词"_s},
    };
    for (const Case& c : cases) {
        pane().importFile(file(c.name, c.bytes));
        EXPECT_EQ(pane().notice(), c.notice) << c.name.toStdString();
    }
    EXPECT_EQ(model->vocabularyMeta().value(u"a"_s).source, VocabularySource::file);
}

TEST_F(VocabularyPaneTest, ExportsThatReadBack)
{
    VocabularyPane& p = pane();
    const QString text = home.path(u"out.txt"_s), csv = home.path(u"out.csv"_s);
    p.exportList(text, false);
    EXPECT_EQ(readFile(text), "");
    EXPECT_EQ(p.notice(), u"已导出 0 个词：每行一个词，认错的写法在 Tab 后面，可以再导入"_s);
    p.exportList(csv, true);
    EXPECT_EQ(readFile(csv), "\xEF\xBB\xBF词,常被认错成\r\n");
    EXPECT_EQ(p.notice(), u"已导出 0 个词：第一列是词，第二列是常被认错成的写法，改完可以再导入"_s);

    model->addVocabulary({u"Zeta"_s, u"say \"hi\""_s, u"克劳德"_s}, VocabularySource::manual);
    model->updateWord(u"克劳德"_s, u"克劳德"_s, {u"cloud"_s, u"=x"_s});
    const auto before = VocabularyBook::sorted(model->vocabularyItems(), VocabularyBook::Sort::alphabet);
    p.exportList(text, false);
    p.exportList(csv, true);
    EXPECT_EQ(readFile(text), "say \"hi\"\nZeta\n克劳德\tcloud、=x");
    for (const QString& path : {text, csv}) {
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

    p.exportList(home.path(u"no/such/folder/out.txt"_s), false);
    EXPECT_TRUE(p.notice().startsWith(u"没能导出："_s)) << p.notice().toStdString();
    EXPECT_GT(p.notice().size(), 5);
    EXPECT_EQ(p.exportName(true), u"Orlatch 词库.csv"_s);
}

TEST_F(VocabularyPaneTest, TheOutsideDictationAppsWords)
{
    VocabularyPane& p = pane();
    EXPECT_FALSE(p.typelessAvailable());  // the import entry stays hidden
    p.importTypeless();
    EXPECT_EQ(p.notice(), u"没读到 Typeless 的词典：请先在 Typeless 里打开一次「词典」页面，再回来导入"_s);

    const QString folder = TypelessDictionary::defaultURL();
    QDir().mkpath(folder);
    const QByteArray key = "https://api.typeless.test/user/dictionary/list";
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
