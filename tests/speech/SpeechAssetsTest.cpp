#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "core/L10n.h"
#include "platform/speech/SpeechError.h"
#include "speech/LiveTranscriber.h"
#include "speech/LocaleSet.h"
#include "speech/SpeechFixtures.h"
#include "speech/TranscribeError.h"

#include "support/Need.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

// What preparing a language ended in: nothing, or the error's user text.
QCoro::Task<std::optional<QString>> prepared(QString locale)
{
    try {
        auto preparing = LiveTranscriber::prepare(locale);
        co_await std::move(preparing);
    } catch (const TranscribeError& e) {
        co_return u"TranscribeError: "_s + e.userText();
    } catch (const SpeechError& e) {
        co_return u"SpeechError: "_s + e.userText();
    }
    co_return std::nullopt;
}

class SpeechAssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(usEnglishModelInstalled(), "pocketsphinx-en-us");
    }

    QString reservedFile() const { return AppPaths::defaultRoot() + u"/Models/speech-languages.json"_s; }
    void reserve(const QStringList& ids) const
    {
        QJsonArray a;
        for (const QString& id : ids)
            a.append(id);
        writeFile(reservedFile(), QJsonDocument(a).toJson());
    }
    QStringList reserved() const
    {
        QStringList out;
        for (const QJsonValue& v : QJsonDocument::fromJson(readFile(reservedFile())).array())
            out << v.toString();
        return out;
    }
    QString log() const
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }

    TempHome home;
};

}  // namespace

TEST_F(SpeechAssetsTest, AnInstalledLanguageIsReservedAndStamped)
{
    const double before = double(QDateTime::currentSecsSinceEpoch()) - 1;
    EXPECT_EQ(QCoro::waitFor(prepared(u"en_US"_s)), std::nullopt);
    EXPECT_EQ(reserved(), QStringList{u"en-US"_s});
    const QJsonObject stamps = Settings::standard().value(u"speechLocaleLastUsed"_s)->toObject();
    EXPECT_GE(stamps.value(u"en-US"_s).toDouble(), before);
    EXPECT_TRUE(QCoro::waitFor(LiveTranscriber::isInstalled(u"en-US"_s)));

    // Once more: only the stamp moves.
    EXPECT_EQ(QCoro::waitFor(prepared(u"en-US"_s)), std::nullopt);
    EXPECT_EQ(reserved(), QStringList{u"en-US"_s});
    EXPECT_FALSE(log().contains(u"released speech language"_s));
}

TEST_F(SpeechAssetsTest, LanguagesThisSystemCannotTranscribe)
{
    L10n::useInterfaceLanguage(false);
    // No such language at all: the recorder's start ends with this text.
    EXPECT_EQ(QCoro::waitFor(prepared(u"qq-ZZ"_s)), u"TranscribeError: 这台电脑的语音识别不支持「qq-ZZ」。"_s);
    EXPECT_TRUE(reserved().isEmpty());
    // A real language with no on-device model here: the recording keeps its sound only.
    EXPECT_EQ(QCoro::waitFor(prepared(u"zh-CN"_s)), u"SpeechError: 这台电脑没有「zh-CN」的离线语音识别模型。"_s);
    // Nothing was reserved or stamped for it: keeping it would release a language that works.
    EXPECT_TRUE(reserved().isEmpty());
    EXPECT_FALSE(Settings::standard().value(u"speechLocaleLastUsed"_s));
    EXPECT_FALSE(QCoro::waitFor(LiveTranscriber::isInstalled(u"zh-CN"_s)));
    EXPECT_FALSE(QCoro::waitFor(LiveTranscriber::isInstalled(u"en-us"_s)));  // ids compare exactly
}

TEST_F(SpeechAssetsTest, AFullReservationReleasesTheLanguageUsedLongestAgoThatNobodyNeeds)
{
    reserve({u"fr-FR"_s, u"de-DE"_s, u"es-ES"_s, u"it-IT"_s});  // at the limit of four
    QJsonObject stamps{{u"fr-FR"_s, 30}, {u"de-DE"_s, 10}, {u"es-ES"_s, 10}};  // it-IT never prepared here
    Settings::standard().set(u"speechLocaleLastUsed"_s, stamps);
    Settings::standard().set(u"locale"_s, u"es_ES"_s);  // the chosen language stays

    LocaleSet::shared().insert(u"it-IT"_s);  // a live transcriber listens in it
    EXPECT_EQ(QCoro::waitFor(prepared(u"en-US"_s)), std::nullopt);
    LocaleSet::shared().remove(u"it-IT"_s);

    EXPECT_EQ(reserved(), (QStringList{u"fr-FR"_s, u"es-ES"_s, u"it-IT"_s, u"en-US"_s}));
    EXPECT_TRUE(log().contains(u"released speech language de-DE (true) to make room for en-US"_s));
}

TEST_F(SpeechAssetsTest, WhenEveryReservedLanguageIsNeededTheRefusalIsOnlyLogged)
{
    reserve({u"fr-FR"_s, u"de-DE"_s, u"es-ES"_s, u"it-IT"_s});
    Settings::standard().set(u"speechLocaleLastUsed"_s, QJsonObject{{u"fr-FR"_s, u"yesterday"_s}});
    Settings::standard().set(u"locale"_s, u"fr-FR"_s);
    for (const QString& id : {u"de-DE"_s, u"es-ES"_s, u"it-IT"_s})
        LocaleSet::shared().insert(id);
    EXPECT_EQ(QCoro::waitFor(prepared(u"en-US"_s)), std::nullopt) << "the model is installed all the same";
    for (const QString& id : {u"de-DE"_s, u"es-ES"_s, u"it-IT"_s})
        LocaleSet::shared().remove(id);

    EXPECT_EQ(reserved().size(), 4);
    EXPECT_TRUE(log().contains(u"could not keep speech language en-US: "_s));
    // A table holding something other than times is read as empty, then holds only this language.
    EXPECT_EQ(Settings::standard().value(u"speechLocaleLastUsed"_s)->toObject().keys(), QStringList{u"en-US"_s});
}
