#include "ask/QuickQuestions.h"

#include "base/Settings.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QuickQuestionsTest, BuiltInsThenSavedWithShortLabels)
{
    const auto builtIns = QuickQuestions::builtIns();
    ASSERT_EQ(builtIns.size(), 5u);
    EXPECT_EQ(builtIns[0].label, u"列出要点"_s);
    EXPECT_EQ(builtIns[4].question, u"用 3 到 5 句话概括这场录音，写成可以直接转发给同事的一段话，带上最关键的一两个时间。"_s);
    EXPECT_EQ(builtIns[1].id(), u"b:"_s + builtIns[1].question);

    const QString eighteen = QString(18, u'问');
    const auto all = QuickQuestions::all({eighteen, eighteen + u"多"_s, u"第一行\n第二行"_s});
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[5].label, eighteen);
    EXPECT_EQ(all[6].label, eighteen + u"…"_s);
    EXPECT_EQ(all[7].label, u"第一行 第二行"_s);
    EXPECT_EQ(all[7].question, u"第一行\n第二行"_s);
    EXPECT_TRUE(all[7].custom);
    EXPECT_EQ(all[7].id(), u"c:第一行\n第二行"_s);
}

TEST(QuickQuestionsTest, AddingAndRemoving)
{
    const QString builtIn = QuickQuestions::builtIns()[0].question;
    const std::vector<std::pair<QString, bool>> cases = {
        {u" \n "_s, false}, {u"  "_s + builtIn + u"\n"_s, false}, {u"Saved one"_s.toUpper(), false}, {u"新问题"_s, true}};
    for (const auto& [q, can] : cases)
        EXPECT_EQ(QuickQuestions::canAdd(q, {u"saved one"_s}), can) << q.toStdString();

    QStringList saved;
    for (int i = 1; i <= 8; ++i)
        saved = QuickQuestions::add(u" q%1 "_s.arg(i), saved);
    EXPECT_EQ(saved.first(), u"q1"_s);
    saved = QuickQuestions::add(u"q9"_s, saved);
    EXPECT_EQ(saved.size(), 8);
    EXPECT_EQ(saved.first(), u"q2"_s);
    EXPECT_EQ(saved.last(), u"q9"_s);
    EXPECT_EQ(QuickQuestions::add(u"Q9"_s, saved), saved);

    EXPECT_EQ(QuickQuestions::remove(u" Q3 "_s, {u"q3"_s, u"x"_s, u"Q3"_s}), QStringList{u"x"_s});
    EXPECT_EQ(QuickQuestions::remove(u"none"_s, {u"x"_s}), QStringList{u"x"_s});
}

TEST(QuickQuestionsTest, StoredUnderTheirKey)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(u"settings.json"_s));
    EXPECT_TRUE(QuickQuestions::load(settings).isEmpty());
    settings.set(QuickQuestions::key, QJsonArray{u"a"_s, 2});
    EXPECT_TRUE(QuickQuestions::load(settings).isEmpty());
    settings.set(QuickQuestions::key, u"a"_s);
    EXPECT_TRUE(QuickQuestions::load(settings).isEmpty());
    QuickQuestions::save({u"a"_s, u"b"_s}, settings);
    EXPECT_EQ(Settings(dir.filePath(u"settings.json"_s)).stringList(u"OrlatchQuickQuestions"_s),
              (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(QuickQuestions::load(settings), (QStringList{u"a"_s, u"b"_s}));
}
