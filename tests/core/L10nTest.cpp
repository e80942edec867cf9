#include "core/L10n.h"
#include "base/FileError.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <cerrno>

using namespace Qt::StringLiterals;

TEST(L10n, InterfaceLanguageChoice)
{
    struct Case {
        std::optional<QString> override;
        QStringList system;
        bool english;
    };
    const Case cases[] = {
        {std::nullopt, {u"en-US"_s}, true},
        {std::nullopt, {u"en-GB"_s, u"zh-CN"_s}, true},
        {std::nullopt, {u"zh-CN"_s, u"en-US"_s}, false},
        {std::nullopt, {u"fr-FR"_s}, false},              // a language we lack: the development language
        {std::nullopt, {u"fr-FR"_s, u"en-US"_s}, true},   // the first language we have wins
        {std::nullopt, {}, false},
        {u"en"_s, {u"zh-CN"_s}, true},
        {u"zh-Hans"_s, {u"en-US"_s}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L10n::englishFor(c.override, c.system), c.english)
            << c.override.value_or(u"-"_s).toStdString() << " " << c.system.join(u',').toStdString();

    // Without an English localization, never English.
    EXPECT_FALSE(L10n::englishFor(u"en"_s, {u"en-US"_s}, {u"zh-Hans"_s}));
}

TEST(L10n, OverrideIsStoredAndRemoved)
{
    TempHome home;
    EXPECT_FALSE(L10n::languageOverride());
    L10n::setLanguageOverride(u"en"_s);
    EXPECT_EQ(L10n::languageOverride(), u"en"_s);
    L10n::setLanguageOverride(std::nullopt);
    EXPECT_FALSE(L10n::languageOverride());
}

TEST(L10n, EnglishInterfaceTranslatesTexts)
{
    L10n::useInterfaceLanguage(true);
    EXPECT_TRUE(L10n::isEnglish());
    EXPECT_EQ(L10n::locale().name(), u"en_US"_s);
    EXPECT_EQ(FileError(u"/x/meta.json"_s, {}).userText(), u"The file “meta.json” couldn’t be saved."_s);
    EXPECT_EQ(FileError(u"/x/notes/a.md"_s, ENOENT).userText(),
              u"The file “a.md” couldn’t be saved: the folder “/x/notes” doesn’t exist."_s);

    L10n::useInterfaceLanguage(false);
    EXPECT_FALSE(L10n::isEnglish());
    EXPECT_EQ(L10n::locale().name(), u"zh_CN"_s);
    EXPECT_EQ(FileError(u"/x/meta.json"_s, {}).userText(), u"文件“meta.json”没能保存。"_s);
}
