/*
 * Exercises the Apertium translator against the English-Spanish pair installed on the machine. It
 * goes from asking whether a pair is available, through the error for a pair that is not
 * installed, to real translations in a resident pipeline. Text is escaped on its way into
 * Apertium's stream format and unescaped on the way out, which is tested separately from the
 * pipeline. Coroutine results are awaited in place, so each check sees a finished answer.
 */
#include "platform/translate/ApertiumTranslator.h"

#include "support/Await.h"
#include "support/ScopedEnv.h"
#include "support/Testing.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool apertiumPairInstalled() { return QFileInfo(u"/usr/share/apertium/modes/eng-spa.mode"_s).isFile(); }

// Runs the task to its end and turns a TranslationError into its text; an empty string therefore
// means success. Other exception types pass through and fail the test.
QString failure(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const TranslationError& e) {
        return e.text();
    }
    return {};
}

}  // namespace

TEST(ApertiumTranslatorTest, PairsByModeFileAndPackage)
{
    ASSERT_TRUE(apertiumPairInstalled()) << "scripts/install-deps.sh installs apertium-eng-spa";
    ApertiumTranslator apertium;
    struct Case {
        QString source, target;
        LanguageStatus status;
    };
    // "supported" means that a package exists but its mode file is absent, so the en-ca, ru-uk and
    // pt-es rows need a machine without those pairs. Regional codes fall back to their language:
    // en-GB uses the English pair, and en to en-US is no translation. The "../../x" row checks
    // that a code shaped like a path matches nothing.
    const std::vector<Case> cases = {
        {u"en"_s, u"es"_s, LanguageStatus::installed},     {u"es"_s, u"en"_s, LanguageStatus::installed},
        {u"en-GB"_s, u"es"_s, LanguageStatus::installed},  {u"en"_s, u"ca"_s, LanguageStatus::supported},
        {u"ru"_s, u"uk"_s, LanguageStatus::supported},     {u"pt-BR"_s, u"es"_s, LanguageStatus::supported},
        {u"en"_s, u"ja"_s, LanguageStatus::unsupported},   {u"zh-Hans"_s, u"en"_s, LanguageStatus::unsupported},
        {u"en"_s, u"en-US"_s, LanguageStatus::unsupported}, {u"en"_s, u"../../x"_s, LanguageStatus::unsupported}};
    for (const Case& c : cases)
        EXPECT_EQ(await(apertium.status(c.source, c.target)), c.status)
            << c.source.toStdString() << "→" << c.target.toStdString();
    // A session is given for an installed pair; one that is merely supported yields null.
    EXPECT_TRUE(apertium.session(u"en"_s, u"es"_s));
    EXPECT_FALSE(apertium.session(u"en"_s, u"ca"_s));
    EXPECT_TRUE(apertium.supportedLanguages().contains(u"es"_s));
    EXPECT_FALSE(apertium.supportedLanguages().contains(u"ja"_s));
}

TEST(ApertiumTranslatorTest, AMissingPairNamesItsDebianPackage)
{
    // No session bus, so no PackageKit: the user gets the apt command.
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-test-bus"};
    ApertiumTranslator apertium;
    EXPECT_EQ(failure(apertium.prepareTranslation(u"en"_s, u"ca"_s)),
              ApertiumTranslator::installText(u"apertium-eng-cat"_s));
    EXPECT_TRUE(ApertiumTranslator::installText(u"apertium-eng-cat"_s).contains(u"sudo apt install apertium-eng-cat"_s));
    EXPECT_FALSE(failure(apertium.prepareTranslation(u"en"_s, u"ja"_s)).isEmpty());
    // An installed pair has nothing left to prepare, so this succeeds even without the bus.
    EXPECT_TRUE(failure(apertium.prepareTranslation(u"en"_s, u"es"_s)).isEmpty());
}

TEST(ApertiumTranslatorTest, StreamFormatEscapes)
{
    // Characters with a meaning in the stream get a backslash, including the backslash itself. A
    // NUL is removed instead: "a", NUL, "b" becomes "ab". That loss cannot be undone, so this row
    // skips the round trip.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"plain text"_s, u"plain text"_s},
        {u"$5 [x] ^a$ a/b @c <d> {e} *f #g \\h"_s, u"\\$5 \\[x\\] \\^a\\$ a\\/b \\@c \\<d\\> \\{e\\} \\*f \\#g \\\\h"_s},
        {u"a"_s + QChar(u'\0') + u"b"_s, u"ab"_s}};
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(ApertiumTranslator::escaped(text), escaped);
        if (!text.contains(QChar(u'\0'))) {
            EXPECT_EQ(ApertiumTranslator::unescaped(escaped), text);
        }
    }
}

TEST(ApertiumTranslatorTest, OneResidentPipelineTranslatesBatchesThroughItsPipe)
{
    ASSERT_TRUE(apertiumPairInstalled());
    ApertiumTranslator apertium;
    const auto session = apertium.session(u"en"_s, u"es"_s);
    ASSERT_TRUE(session);
    // Text with shell and stream characters reaches the pipeline as data only.
    const auto first = await(session->translations({{u"Good morning."_s, u"7"_s},
                                                    {u"The cat is on the table.\nThe dog sleeps."_s, u"8"_s},
                                                    {u"It costs $5; see [notes] `rm -rf x`."_s, u"9"_s}}));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].clientIdentifier, u"7"_s);
    EXPECT_EQ(first[0].targetText, u"Buenos días."_s);
    EXPECT_EQ(first[1].targetText.count(u'\n'), 1);  // the line break is kept
    EXPECT_TRUE(first[1].targetText.startsWith(u"El gato"_s)) << first[1].targetText.toStdString();
    // Dollar sign, brackets and backticks must survive the round trip, while the word inside the
    // brackets is still translated.
    EXPECT_TRUE(first[2].targetText.contains(u"$5"_s) && first[2].targetText.contains(u"[notas]"_s) &&
                first[2].targetText.contains(u"`rm -rf x`"_s))
        << first[2].targetText.toStdString();

    // Two batches at once share the one process, each answer with its own request.
    auto a = session->translations({{u"Hello."_s, u"1"_s}});
    auto b = session->translations({{u"Thank you very much."_s, u"2"_s}});
    const auto ra = await(std::move(a));
    const auto rb = await(std::move(b));
    EXPECT_EQ(ra.at(0).targetText, u"Hola."_s);
    EXPECT_TRUE(rb.at(0).targetText.contains(u"gracias"_s)) << rb.at(0).targetText.toStdString();
    // Three batches have gone through the same direction by now, so a count of one shows that the
    // process is reused.
    EXPECT_EQ(apertium.runningPipelines(), 1);
}
