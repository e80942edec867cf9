/*
 * Checks the texts shown while jobs run, on quitting and after errors, in Chinese and in English.
 * The parameterised tests run once per language: set-up switches the interface language, and
 * text() builds the expected string from the Chinese source or from the table of English entries.
 * Status texts do double duty, since the processing step is worked out from words in the text
 * itself; several tests therefore feed the produced texts back into the step functions. The plain
 * tests at the end cover step matching on fixed strings and error texts in Chinese.
 */
#include "ai/LLMError.h"
#include "ai/NetworkError.h"
#include "app/model/Processing.h"
#include "app/model/QuitGuard.h"
#include "core/L10n.h"
#include "services/JobProgress.h"

#include <QHash>

#include "support/Testing.h"

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The English entries the shipped translation must give these texts: the
// status texts' English keywords pick the processing step.
struct EnglishTexts {
    // Keys are the translation context, a bar and the Chinese source text, so the same wording in
    // two contexts can have two entries. Rewording a source text means changing its key here as
    // well.
    static const QHash<QString, QString>& table()
    {
        static const QHash<QString, QString> entries = {
            {u"JobTexts|录音较长，分段整理中（%1/%2）…"_s, u"Long recording: summarizing in parts (%1/%2)…"_s},
            {u"JobTexts|模型正在思考…"_s, u"The model is thinking…"_s},
            {u"JobTexts|模型正在思考…已想了 %1 字"_s, u"The model is thinking… %1 characters so far"_s},
            {u"JobTexts|正在写总结…"_s, u"Writing the summary…"_s},
            {u"JobTexts|录音较长，先分段做笔记（%1/%2）…"_s, u"Long recording: taking notes in parts (%1/%2)…"_s},
            {u"JobTexts|正在按讲者的结构整理提纲…"_s, u"Outlining the talk as the speaker built it…"_s},
            {u"JobTexts|正在按讲者的结构整理提纲…已想了 %1 字"_s,
             u"Outlining the talk as the speaker built it… %1 characters so far"_s},
            {u"JobTexts|正在撰写各章和问答（%1/%2）…"_s, u"Writing chapters and Q&A (%1/%2)…"_s},
            {u"JobTexts|正在补漏和通读审稿（%1/%2）…"_s, u"Filling gaps and reviewing (%1/%2)…"_s},
            {u"NetworkError|连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s,
             u"Can’t reach the AI service. Check your network and the API address in Settings › AI Providers, then click “Retry”."_s},
            {u"NetworkError|网络出错："_s, u"Network error: "_s},
            {u"Processing|保存录音、转成文字"_s, u"Save and transcribe"_s},
            {u"Processing|校对转写稿"_s, u"Clean up the transcript"_s},
            {u"Processing|写总结"_s, u"Write the summary"_s},
            {u"Processing|准备总结"_s, u"Prepare the summary"_s},
            {u"Processing|整理讲者的提纲"_s, u"Outline the talk"_s},
            {u"Processing|撰写各章和问答"_s, u"Write chapters and Q&A"_s},
            {u"Processing|补漏、通读审稿"_s, u"Fill gaps and review"_s},
            {u"QuitGuard|正在保存刚才的录制，现在退出，视频可能合不上声音。"_s,
             u"The recording you just stopped is being saved. Quitting now may leave its video without sound."_s},
            {u"QuitGuard|网页报告正在整理中，现在退出就会中断，下次要重新整理。"_s,
             u"A web report is being written. Quitting now stops it, and it has to start over next time."_s},
            {u"QuitGuard|总结或校对正在生成，现在退出就会中断，下次要重新生成。"_s,
             u"A summary or cleanup is being written. Quitting now stops it, and it has to start over next time."_s},
            {u"QuitGuard|正在从视频里提取幻灯片，现在退出就会中断，原来的截图保留，下次要重新提取。"_s,
             u"Slides are being taken from the video. Quitting now stops it; the earlier images stay, and it has to start over next time."_s},
        };
        return entries;
    }
};

class JobTextsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        english = GetParam();
        // The language is global state, so it has to be set before a test asks for any text.
        // TearDown goes back to Chinese, so a test that follows does not inherit English.
        L10n::useInterfaceLanguage(english);
    }
    void TearDown() override { L10n::useInterfaceLanguage(false); }

    // The Chinese text, or its English entry with the same arguments put in.
    QString text(const char* context, const QString& chinese, const QStringList& args = {}) const
    {
        // A key without an entry gives an empty string, so a forgotten table row shows up as a
        // failed comparison instead of passing unnoticed.
        QString out = english ? EnglishTexts::table().value(QString::fromUtf8(context) + u'|' + chinese) : chinese;
        // Each arg() call fills the lowest-numbered marker left, so the order of the arguments
        // matters: "%1/%2" with 1 and 3 becomes "1/%2" and then "1/3".
        for (const QString& arg : args)
            out = out.arg(arg);
        return out;
    }

    bool english = false;
};

}  // namespace

TEST_P(JobTextsTest, SummaryStatusTexts)
{
    // A thinking count of zero picks the text without a number. Larger counts are grouped by
    // thousands, so 1234 reads "1,234", in both languages.
    const std::pair<SummaryProgress, QString> cases[] = {
        {SummaryProgress::part(1, 3), text("JobTexts", u"录音较长，分段整理中（%1/%2）…"_s, {u"1"_s, u"3"_s})},
        {SummaryProgress::part(0, 12), text("JobTexts", u"录音较长，分段整理中（%1/%2）…"_s, {u"0"_s, u"12"_s})},
        {SummaryProgress::thinking(0), text("JobTexts", u"模型正在思考…"_s)},
        {SummaryProgress::thinking(1234), text("JobTexts", u"模型正在思考…已想了 %1 字"_s, {u"1,234"_s})},
        {SummaryProgress::writing(), text("JobTexts", u"正在写总结…"_s)},
    };
    for (const auto& [progress, expected] : cases)
        EXPECT_EQ(summaryStatusText(progress), expected);
}

TEST_P(JobTextsTest, ReportStatusTexts)
{
    // The outline has the same two forms as thinking: no number at zero, and 56789 shown as
    // "56,789".
    const std::pair<ReportProgress, QString> cases[] = {
        {ReportProgress::notes(1, 4), text("JobTexts", u"录音较长，先分段做笔记（%1/%2）…"_s, {u"1"_s, u"4"_s})},
        {ReportProgress::outline(0), text("JobTexts", u"正在按讲者的结构整理提纲…"_s)},
        {ReportProgress::outline(56789),
         text("JobTexts", u"正在按讲者的结构整理提纲…已想了 %1 字"_s, {u"56,789"_s})},
        {ReportProgress::writing(2, 5), text("JobTexts", u"正在撰写各章和问答（%1/%2）…"_s, {u"2"_s, u"5"_s})},
        {ReportProgress::polishing(1000, 1200),
         text("JobTexts", u"正在补漏和通读审稿（%1/%2）…"_s, {u"1000"_s, u"1200"_s})},  // counts are not grouped
    };
    for (const auto& [progress, expected] : cases)
        EXPECT_EQ(reportStatusText(progress), expected);
}

TEST_P(JobTextsTest, EveryStatusTextFindsItsStep)
{
    // Steps are zero-based positions in the step lists, so 2 is writing the summary. Running this
    // in both languages catches a translation that loses the word its step is found by: "Long
    // recording: summarizing in parts (1/3)…" must still give 2.
    EXPECT_EQ(Processing::summaryStep(summaryStatusText(SummaryProgress::part(1, 3))), 2);
    EXPECT_EQ(Processing::summaryStep(summaryStatusText(SummaryProgress::thinking(0))), 2);
    EXPECT_EQ(Processing::summaryStep(summaryStatusText(SummaryProgress::thinking(9))), 2);
    EXPECT_EQ(Processing::summaryStep(summaryStatusText(SummaryProgress::writing())), 2);
    // Taking notes comes before the outline but has no step of its own, so both count as step 1.
    EXPECT_EQ(Processing::reportStep(reportStatusText(ReportProgress::notes(1, 2))), 1);
    EXPECT_EQ(Processing::reportStep(reportStatusText(ReportProgress::outline(0))), 1);
    EXPECT_EQ(Processing::reportStep(reportStatusText(ReportProgress::writing(1, 2))), 2);
    EXPECT_EQ(Processing::reportStep(reportStatusText(ReportProgress::polishing(1, 2))), 3);
}

TEST_P(JobTextsTest, StepLists)
{
    // The order matters as much as the wording, because the step functions return positions in
    // these lists.
    EXPECT_EQ(Processing::summarySteps(), (QStringList{text("Processing", u"保存录音、转成文字"_s),
                                                       text("Processing", u"校对转写稿"_s),
                                                       text("Processing", u"写总结"_s)}));
    EXPECT_EQ(Processing::reportSteps(), (QStringList{text("Processing", u"准备总结"_s),
                                                      text("Processing", u"整理讲者的提纲"_s),
                                                      text("Processing", u"撰写各章和问答"_s),
                                                      text("Processing", u"补漏、通读审稿"_s)}));
}

TEST_P(JobTextsTest, QuitWarningLines)
{
    // With nothing running there is no message at all, which tells the caller that no warning is
    // needed.
    EXPECT_FALSE(QuitGuard::message(false, 0, 0, 0));
    EXPECT_EQ(QuitGuard::message(true, 0, 0, 0), text("QuitGuard", u"正在保存刚才的录制，现在退出，视频可能合不上声音。"_s));
    // Each kind of work adds one line however many jobs it has: one report and two summaries give
    // two lines, the report first, joined by a line break.
    EXPECT_EQ(QuitGuard::message(false, 1, 2, 0),
              text("QuitGuard", u"网页报告正在整理中，现在退出就会中断，下次要重新整理。"_s) + u'\n'
                  + text("QuitGuard", u"总结或校对正在生成，现在退出就会中断，下次要重新生成。"_s));
    EXPECT_EQ(QuitGuard::message(false, 0, 0, 3),
              text("QuitGuard", u"正在从视频里提取幻灯片，现在退出就会中断，原来的截图保留，下次要重新提取。"_s));
}

TEST_P(JobTextsTest, NetworkErrorTexts)
{
    const QString unreachable =
        text("NetworkError", u"连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s);
    // The first five codes share one text that leaves out the technical detail. The handshake
    // failure gets the general prefix followed by the detail. All cases are given the same detail,
    // so its presence or absence in the result depends on the code alone.
    const std::pair<QNetworkReply::NetworkError, QString> cases[] = {
        {QNetworkReply::ConnectionRefusedError, unreachable},
        {QNetworkReply::HostNotFoundError, unreachable},
        {QNetworkReply::TimeoutError, unreachable},
        {QNetworkReply::RemoteHostClosedError, unreachable},
        {QNetworkReply::TemporaryNetworkFailureError, unreachable},
        {QNetworkReply::SslHandshakeFailedError, text("NetworkError", u"网络出错："_s) + u"SSL handshake failed"_s},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(userErrorText(std::make_exception_ptr(NetworkError(code, u"SSL handshake failed"_s))), expected)
            << int(code);
}

// Runs every TEST_P above with false and then true. The lambda turns the value into a readable
// suffix; such suffixes must be unique and may not contain spaces.
INSTANTIATE_TEST_SUITE_P(BothLanguages, JobTextsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "English" : "Chinese"; });

TEST(Processing, StepOfAStatusText)
{
    // A text that names two steps gets the later one: "先校对，再思考" mentions cleanup and thinking and
    // gives 2. Case is ignored, and empty or unmatched text gives 0. Chinese and English words are
    // both recognised without switching the interface language.
    const std::pair<QString, int> summary[] = {
        {u"正在校对转写稿…"_s, 1}, {u"正在连接 DeepSeek…"_s, 1}, {u"模型正在思考…"_s, 2}, {u"THINKING"_s, 2},
        {QString(), 0},           {u"先校对，再思考"_s, 2},   {u"Cleaning up the transcript…"_s, 1},
        {u"保存录音"_s, 0},
    };
    for (const auto& [status, step] : summary)
        EXPECT_EQ(Processing::summaryStep(status), step) << status.toStdString();
    // The later step wins here too: writing alone would be 2, but "REVIEWING" in the same text
    // makes it 3. "准备总结" has none of the later steps' words and stays at 0.
    const std::pair<QString, int> report[] = {
        {u"录音较长，先分段做笔记（1/3）…"_s, 1}, {u"正在撰写各章和问答（2/3）…"_s, 2},
        {u"正在补漏和通读审稿（1/2）…"_s, 3},     {u"准备总结"_s, 0},
        {u"writing chapters, then REVIEWING"_s, 3}, {u"outlining"_s, 1},
    };
    for (const auto& [status, step] : report)
        EXPECT_EQ(Processing::reportStep(status), step) << status.toStdString();
}

TEST(JobTexts, UserErrorText)
{
    // This test does not use the fixture, so it sets the language itself before comparing Chinese
    // texts.
    L10n::useInterfaceLanguage(false);
    // The parameter is auto so that the exception pointer holds the error's own type. Taking a
    // common base by value would slice it, and the type could no longer be told apart.
    const auto text = [](auto error) { return userErrorText(std::make_exception_ptr(error)); };
    EXPECT_EQ(text(NetworkError(QNetworkReply::TimeoutError, u"Operation timed out"_s)),
              u"连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s);
    EXPECT_EQ(text(NetworkError(QNetworkReply::HostNotFoundError, u"Host not found"_s)),
              u"连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s);
    EXPECT_EQ(text(NetworkError(QNetworkReply::SslHandshakeFailedError, u"SSL handshake failed"_s)),
              u"网络出错：SSL handshake failed"_s);
    EXPECT_EQ(text(LLMError::empty()), u"接口没有返回内容。"_s);
    // An exception of no special kind shows its own message unchanged, with the bytes read as
    // UTF-8.
    EXPECT_EQ(text(std::runtime_error("磁盘满了")), u"磁盘满了"_s);
}
