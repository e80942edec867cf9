/*
 * Checks what AppModel works out about a recording's language, such as the hint that another
 * locale fits better, the output language and the one a new summary would take, and which
 * stretches proofreading left alone. SetUp puts a scripted speech service into services before
 * make(). It gives a fixed answer and logs each question, so the hint tests can tell a fresh
 * question from a cached answer or from none asked.
 */
#include "ModelFixture.h"

#include "library/CleanupState.h"
#include "services/RecordingPrefs.h"

using namespace Qt::StringLiterals;

namespace {

// Stands in for the language recogniser: answers what the test says, and records what it was asked.
class ScriptedSpeech : public SpeechService {
public:
    struct Call {
        QString locale;
        QString text;
        std::optional<QString> title;
    };

    // The unnamed third argument is not logged, so no test here can check it.
    std::optional<QString> languageHint(const QString& locale, const QString& text, const std::optional<QString>&,
                                        const std::optional<QString>& title) const override
    {
        calls.push_back({locale, text, title});
        return answer;
    }
    // "de-DE" is left out, which lets a test give an answer that the model has to reject.
    QStringList supportedLocales() const override { return {u"en-US"_s, u"zh-CN"_s, u"fr-FR"_s}; }

    // Empty means that the recogniser has no other language to suggest.
    std::optional<QString> answer;
    // Mutable because languageHint is const in the interface, yet has to log its calls.
    mutable std::vector<Call> calls;
};

class AppModelHintsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        speech = std::make_shared<ScriptedSpeech>();
        services.speech = speech;
    }

    std::shared_ptr<ScriptedSpeech> speech;
};

}  // namespace

TEST_F(AppModelHintsTest, AsksWithTheTranscriptAndKeepsTheAnswerPerLocale)
{
    SessionMeta meta = addRecording(1);
    std::vector<TranscriptSegment> segments;
    // Fifty segments more than are sent. Each text carries its index, so the last word received,
    // w399, shows exactly where the cut falls.
    for (int i = 0; i < 450; ++i)
        segments.push_back({double(i), double(i) + 0.5, u"w%1"_s.arg(i)});
    library().saveTranscript(segments, meta.id);
    speech->answer = u"en-US"_s;
    AppModel& m = make();

    EXPECT_EQ(m.languageHint(meta), u"en-US"_s);
    ASSERT_EQ(speech->calls.size(), 1u);
    EXPECT_EQ(speech->calls[0].locale, u"zh-CN"_s);
    const QStringList words = speech->calls[0].text.split(u'\n');
    EXPECT_EQ(words.size(), 400);  // the first 400 segments
    EXPECT_EQ(words.last(), u"w399"_s);
    EXPECT_EQ(speech->calls[0].title, u"讲座"_s);  // a title the user gave

    EXPECT_EQ(m.languageHint(meta), u"en-US"_s);  // from the cache: the transcript is not read again
    EXPECT_EQ(speech->calls.size(), 1u);

    // The cached answer belongs to zh-CN. With another locale the same recording has to be asked
    // about again, which gives the second call.
    meta.locale = u"en-US"_s;  // transcribed again in another language
    meta.titleIsAutomatic = true;
    speech->answer.reset();
    EXPECT_FALSE(m.languageHint(meta));
    ASSERT_EQ(speech->calls.size(), 2u);
    EXPECT_FALSE(speech->calls[1].title);  // an automatic title is no evidence
}

TEST_F(AppModelHintsTest, NoHintWhileBusyUnfinishedOrDismissed)
{
    SessionMeta meta = addRecording(1);
    speech->answer = u"en-US"_s;
    AppModel& m = make();

    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    EXPECT_FALSE(m.languageHint(meta));
    m.setJob(meta.id, std::nullopt);

    recorder->setCurrent(meta);
    EXPECT_FALSE(m.languageHint(meta));
    recorder->setCurrent(std::nullopt);

    // Only this copy says that it is still recording; the recorder itself holds nothing at this
    // point, so the state alone has to stop the hint.
    SessionMeta recording = meta;
    recording.state = SessionMeta::State::recording;
    EXPECT_FALSE(m.languageHint(recording));
    // The cases above have to return before the recogniser is asked, not just discard its answer.
    EXPECT_TRUE(speech->calls.empty());

    speech->answer = u"de-DE"_s;  // not a locale the app transcribes in
    EXPECT_FALSE(m.languageHint(meta));

    const qint64 revision = m.revision();
    m.dismissLanguageHint(meta.id);
    EXPECT_EQ(library().meta(meta.id)->languageHintDismissed, true);
    EXPECT_EQ(m.revision(), revision + 1);
    EXPECT_EQ(m.sessions()[0].languageHintDismissed, true);
    speech->answer = u"en-US"_s;
    // Read again from the library, because the local meta was made before the dismissal and does
    // not carry the flag.
    EXPECT_FALSE(m.languageHint(*library().meta(meta.id)));
}

TEST_F(AppModelHintsTest, TheRecordingsOwnOutputLanguage)
{
    const SessionMeta meta = addRecording(1);
    AppModel& m = make();
    m.setOutputLanguage(OutputLanguage::french, meta.id);
    EXPECT_EQ(library().meta(meta.id)->outputLanguage, u"french"_s);
    EXPECT_EQ(m.sessions()[0].outputLanguage, u"french"_s);
    // No value removes the recording's own choice, and the stored field is then absent rather than
    // set to some default.
    m.setOutputLanguage(std::nullopt, meta.id);
    EXPECT_FALSE(library().meta(meta.id)->outputLanguage);
    // An absolute value: it shifts if make() or either call starts to raise the revision a
    // different number of times.
    EXPECT_EQ(m.revision(), 3);
}

TEST_F(AppModelHintsTest, TheLanguageARegeneratedSummaryWouldTake)
{
    AppModel& m = make();
    // Builds the metadata in memory, without saving a recording: the language of the present
    // summary, the recording's own choice and the locale it was transcribed in.
    const auto record = [](std::optional<QString> written, std::optional<QString> own, QString locale) {
        SessionMeta meta;
        meta.summaryLanguage = std::move(written);
        meta.outputLanguage = std::move(own);
        meta.locale = std::move(locale);
        return meta;
    };
    // The summary is already in the chosen language, so there is nothing to offer.
    EXPECT_FALSE(m.regenerateLanguage(record(u"en"_s, u"english"_s, u"zh-CN"_s)));
    EXPECT_EQ(m.regenerateLanguage(record(u"en"_s, u"french"_s, u"zh-CN"_s)), WriteLanguage::fr);
    // Without a choice of its own the recording follows its locale, here zh-CN to zh.
    EXPECT_EQ(m.regenerateLanguage(record(u"en"_s, std::nullopt, u"zh-CN"_s)), WriteLanguage::zh);
    // When the present summary's language is missing, or is a code that is not known as in the
    // next case, no change is offered even though French is chosen.
    EXPECT_FALSE(m.regenerateLanguage(record(std::nullopt, u"french"_s, u"zh-CN"_s)));
    EXPECT_FALSE(m.regenerateLanguage(record(u"klingon"_s, u"french"_s, u"zh-CN"_s)));
    RecordingPrefs::setSummaryLanguage(OutputLanguage::japanese);
    // An own choice that is not recognised counts as none. The general preference set just above
    // then decides, ahead of the zh-CN locale.
    EXPECT_EQ(m.regenerateLanguage(record(u"zh"_s, u"unknown"_s, u"zh-CN"_s)), WriteLanguage::ja);
    EXPECT_FALSE(m.regenerateLanguage(record(u"zh-Hant"_s, u"chineseTraditional"_s, u"en-US"_s)));
}

TEST_F(AppModelHintsTest, StretchesProofreadingLeftUntouched)
{
    const SessionMeta meta = addRecording(1);
    // Thirty characters make a paragraph long enough for an unchanged result to count as
    // untouched; the short one at 300 s does not.
    const QString thirty = QString(30, u'长');
    // Paragraphs 0–5 and 65–70 are untouched and less than 90 s apart; 190–195 stands alone;
    // 300 came back unchanged but is short, 400 came back unchanged and long.
    library().saveTranscript({{0, 5, thirty}, {65, 70, u"第二段"_s}, {130, 135, u"校对过的"_s},
                              {190, 195, u"第四段"_s}, {300, 305, u"短句"_s}, {400, 405, thirty}},
                             meta.id);
    AppModel& m = make();
    // With no cleaned state saved the answer is empty, not the whole recording.
    EXPECT_TRUE(m.unproofreadSpans(meta.id).empty());  // never proofread

    CleanupState state;
    // The paragraphs at 65 and 190 s are missing here, which is how untouched ones appear in the
    // state.
    state.paragraphs = {{0, 5, thirty + u"？"_s}, {130, 135, u"校对过了"_s}, {300, 305, u"短句"_s},
                        {400, 405, thirty}};
    state.paragraphs[0].text = thirty;  // returned unchanged and long: still untouched
    library().saveCleaned(state, meta.id);
    // The gap from 5 to 65 s is 60 s, so the first two join into 0–70. The next untouched one
    // starts 120 s after that, at 190, and stays separate.
    const std::vector<TimeSpan> expected = {{0, 70}, {190, 195}, {400, 405}};
    EXPECT_EQ(m.unproofreadSpans(meta.id), expected);

    // The key is made from start and end, so only 400–405 drops out. The paragraph at 0–5 s has
    // the same text but no key, and stays in.
    state.unchanged = {CleanupState::key(400, 405)};  // marked unchanged on purpose
    library().saveCleaned(state, meta.id);
    EXPECT_EQ(m.unproofreadSpans(meta.id), (std::vector<TimeSpan>{{0, 70}, {190, 195}}));

    // While the recorder holds this recording no spans are given, although the saved state still
    // has some.
    recorder->setCurrent(meta);
    EXPECT_TRUE(m.unproofreadSpans(meta.id).empty());
}
