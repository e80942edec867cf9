/*
 * Checks how a speech engine reports, requests and reserves language models, working through the
 * SpeechAssetInventory that the engine hands out. The first test points the engine at temporary
 * model folders and follows one locale from status to installation request. The second drives
 * reservations through a JSON file whose path the settings supply, so the list can be compared
 * both through the API and on disk. The inventory is used by reference, so the engine has to stay
 * in scope while it is in use.
 */
#include "platform/speech/PocketSphinxModels.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechError.h"
#include "support/Need.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Status = SpeechAssetInventory::Status;

namespace {

RecognizerOptions module(const QString& locale) { return {RecognizerKind::transcriber, locale}; }

std::unique_ptr<SpeechEngine> engineWith(const QString& modelRoot)
{
    SpeechEngineSettings settings;
    settings.modelRoot = modelRoot;
    return makeSpeechEngine(settings);
}

// forLocale gives a pointer that may be null, so it is tested before isInstalled is called on it.
bool systemHasUSEnglish()
{
    const PocketSphinxModel* model = PocketSphinxModels::forLocale(u"en-US"_s);
    return model && model->isInstalled(PocketSphinxModels::systemRoot());
}

}  // namespace

// A model counts as installed only where its package's files are; a missing
// one is asked of the package manager by name, never downloaded.
TEST(SpeechInventory, AModelIsInstalledWhereItsPackagesFilesAre)
{
    ORLATCH_NEED(systemHasUSEnglish(), "pocketsphinx-en-us");
    TempHome home;
    QDir().mkpath(home.path(u"models"_s));
    QDir().mkpath(home.path(u"empty"_s));
    // A symbolic link lets the temporary root show the system's model files without copying them;
    // the "empty" folder beside it stays bare for the other case.
    ASSERT_TRUE(QFile::link(PocketSphinxModels::systemRoot() + u"/en-us"_s, home.path(u"models/en-us"_s)));

    struct Case {
        QString root;
        Status status;
        QStringList installed;
    };
    const Case cases[] = {
        {home.path(u"models"_s), Status::installed, {u"en-US"_s}},
        {home.path(u"empty"_s), Status::supported, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        const auto engine = engineWith(c.root);
        SpeechAssetInventory& assets = engine->assets();
        EXPECT_EQ(assets.status(module(u"en-US"_s)), c.status);
        EXPECT_EQ(assets.installedLocales(RecognizerKind::transcriber), c.installed);
        // An installed model yields a null request, so the loop moves on before the dereference
        // below. The bare root must yield a real request, which then fails when run.
        const auto request = assets.installationRequest(module(u"en-US"_s));
        if (c.status == Status::installed) {
            EXPECT_EQ(request, nullptr);
            continue;
        }
        ASSERT_NE(request, nullptr);
        try {
            request->downloadAndInstall([](double) { ADD_FAILURE() << "nothing is downloaded"; });
            ADD_FAILURE() << "a missing package cannot be installed from here";
        } catch (const SpeechError& e) {
            EXPECT_EQ(e.which(), SpeechError::Case::packageMissing);
            EXPECT_TRUE(e.userText().contains(u"pocketsphinx-en-us"_s)) << e.userText().toStdString();
        }
    }

    // A real language without any model here, and a code that names none.
    const auto engine = engineWith(home.path(u"models"_s));
    SpeechAssetInventory& assets = engine->assets();
    // The lookup repairs separator and case: "zh_cn" comes back as "zh-CN". Being a known locale
    // does not imply a model, as the next check shows.
    EXPECT_EQ(assets.supportedLocale(RecognizerKind::transcriber, u"zh_cn"_s), u"zh-CN"_s);
    EXPECT_EQ(assets.status(module(u"zh-CN"_s)), Status::unsupported);
    try {
        assets.installationRequest(module(u"zh-CN"_s));
        ADD_FAILURE() << "no request for a language without a model";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.which(), SpeechError::Case::noModel);
    }
    EXPECT_EQ(assets.supportedLocale(RecognizerKind::transcriber, u"qq-ZZ"_s), std::nullopt);
}

TEST(SpeechInventory, ReservationsKeepToTheirFileAndLimit)
{
    TempHome home;
    const QString file = home.path(u"Models/speech-languages.json"_s);
    SpeechEngineSettings settings;
    settings.reservations = [file] { return file; };
    // With a limit of two, en-US and de-DE fill the list. Repeating en-US still succeeds because
    // it takes no further slot, while fr-FR would be the third entry and throws.
    settings.maximumReservedLocales = 2;
    const auto engine = makeSpeechEngine(settings);
    SpeechAssetInventory& assets = engine->assets();

    EXPECT_TRUE(assets.reservedLocales().isEmpty());
    EXPECT_TRUE(assets.reserve(u"en_us"_s));
    EXPECT_TRUE(assets.reserve(u"de-DE"_s));
    EXPECT_TRUE(assets.reserve(u"en-US"_s));  // already kept
    EXPECT_THROW(assets.reserve(u"fr-FR"_s), SpeechError);
    // The refused locale leaves the list as it was, in the order of reservation and in normalised
    // spelling.
    EXPECT_EQ(assets.reservedLocales(), (QStringList{u"en-US"_s, u"de-DE"_s}));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).array(), (QJsonArray{u"en-US"_s, u"de-DE"_s}));

    EXPECT_TRUE(assets.release(u"en-US"_s));
    EXPECT_FALSE(assets.release(u"en-US"_s));
    EXPECT_EQ(assets.reservedLocales(), QStringList{u"de-DE"_s});

    // The last read returned de-DE, so an empty answer now shows that the list is read from the
    // file again and that unparsable content counts as no reservations.
    writeFile(file, "not json");
    EXPECT_TRUE(assets.reservedLocales().isEmpty());
}
