#include "ui/main/Alert.h"
#include "ui/main/AlertShareDialogs.h"

#include "support/Await.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

// Questions answer through their callbacks, one at a time, in the order asked.
TEST(Alert, AnswersEachQuestionInTurnThroughItsCallback)
{
    Alert alert;
    std::vector<int> answers;
    QStringList names;
    alert.ask(u"一"_s, u"说明"_s, {u"好"_s, u"取消"_s}, [&](int a) { answers.push_back(a); });
    alert.prompt(u"二"_s, {}, u"初始"_s, u"系列名称"_s, {u"好"_s, u"取消"_s}, [&](const QString& t) { names << t; });
    alert.prompt(u"三"_s, {}, {}, {}, {u"好"_s, u"取消"_s}, [&](const QString& t) { names << t; });
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.message(), u"一"_s);
    EXPECT_FALSE(alert.hasField());
    EXPECT_EQ(alert.buttons(), (QStringList{u"好"_s, u"取消"_s}));

    alert.answer(1);
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(alert.message(), u"二"_s);
    EXPECT_TRUE(alert.hasField());
    EXPECT_EQ(alert.fieldText(), u"初始"_s);
    EXPECT_EQ(alert.placeholder(), u"系列名称"_s);
    alert.answer(0, u"课程"_s);
    alert.answer(-1, u"不算"_s);  // closed without a button: the prompt's callback is not called
    EXPECT_EQ(names, QStringList{u"课程"_s});
    EXPECT_FALSE(alert.showing());
    alert.answer(0);  // nothing shown: nothing happens
}

// A callback that asks again queues its question behind the current one.
TEST(Alert, ACallbackMayAskTheNextQuestion)
{
    Alert alert;
    int second = -2;
    alert.ask(u"一"_s, {}, {u"好"_s}, [&](int) { alert.ask(u"二"_s, {}, {u"好"_s, u"取消"_s}, [&](int a) { second = a; }); });
    alert.answer(0);
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.message(), u"二"_s);
    alert.answer(7);  // out of range reads as closed
    EXPECT_EQ(second, -1);
}

namespace {

QCoro::Task<> askInto(ImportWorker::Question ask, std::optional<bool>* said)
{
    *said = co_await ask(u"下载？"_s, u"说明"_s, u"下载"_s, u"取消"_s);
}

}  // namespace

// The import worker's questions: yes is the first button, anything else no.
TEST(Alert, AWindowQuestionIsYesOnlyForItsFirstButton)
{
    Alert alert;
    const ImportWorker::Question ask = windowQuestion(alert);
    for (const auto& [answer, yes] : {std::pair{0, true}, std::pair{1, false}, std::pair{-1, false}}) {
        std::optional<bool> said;
        askInto(ask, &said);
        ASSERT_TRUE(alert.showing());
        EXPECT_EQ(alert.message(), u"下载？"_s);
        EXPECT_EQ(alert.informative(), u"说明"_s);
        EXPECT_EQ(alert.buttons(), (QStringList{u"下载"_s, u"取消"_s}));
        alert.answer(answer);
        EXPECT_TRUE(waitUntil([&] { return said.has_value(); }));
        EXPECT_EQ(said, yes) << answer;
    }
}
