#include "core/L10n.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "support/Testing.h"

#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct Entry {
    QString translation;  // the forms of a count's text one after the other
    QStringList forms;    // a count's text: its singular and plural forms
    bool unfinished = false;
};
using Entries = std::map<std::pair<QString, QString>, Entry>;  // by context and source

Entries readTs(const QString& path)
{
    Entries entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            Entry& entry = entries[{context, source}];
            entry.unfinished = xml.attributes().value(u"type"_s) == u"unfinished"_s;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    entry.translation += xml.text();
                else if (xml.isStartElement() && xml.name() == u"numerusform")
                    entry.forms.append(xml.readElementText());
                else if (xml.isEndElement() && xml.name() == u"translation")
                    break;
            }
            if (!entry.forms.isEmpty())
                entry.translation = entry.forms.join(u'\n');
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

// Runs a program to its end; its output goes into the failure message.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(120'000);
    const bool ok = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(ok) << program.toStdString() << ": " << process.readAll().toStdString();
    return ok;
}

}  // namespace

// Every interface text the code shows has its English entry.
TEST(Translations, EveryTextHasAFinishedEnglishEntry)
{
    const Entries entries = readTs(QStringLiteral(ORLATCH_TS_FILE));
    for (const auto& [key, entry] : entries) {
        EXPECT_FALSE(entry.unfinished || entry.translation.isEmpty())
            << key.first.toStdString() << ": " << key.second.toStdString();
        for (const QString& form : entry.forms.isEmpty() ? QStringList{entry.translation} : entry.forms) {
            EXPECT_FALSE(form.isEmpty()) << key.second.toStdString();
            EXPECT_EQ(key.second.count(u"%1"), form.count(u"%1")) << key.second.toStdString();
        }
    }
    EXPECT_FALSE(entries.empty());
}

// The texts lupdate finds in the code, read with the update_translations
// target's own project and options, each have English in the file.
TEST(Translations, EveryChineseTextInTheCodeIsInTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(u"project.json"_s);
    const QString found = dir.filePath(u"found.ts"_s);
    ASSERT_TRUE(QFile::exists(QStringLiteral(ORLATCH_LUPDATE_PROJECT)))
        << "no lupdate project at " ORLATCH_LUPDATE_PROJECT "; the translations are no longer set up as this test expects";
    ASSERT_TRUE(run(QStringLiteral(ORLATCH_CMAKE),
                    {u"-DIN_FILE="_s + QStringLiteral(ORLATCH_LUPDATE_PROJECT), u"-DOUT_FILE="_s + project, u"-P"_s,
                     QStringLiteral(ORLATCH_LUPDATE_JSON_SCRIPT)}));
    ASSERT_TRUE(run(QStringLiteral(ORLATCH_LUPDATE),
                    {u"-project"_s, project, u"-no-obsolete"_s, u"-locations"_s, u"none"_s, u"-ts"_s, found}));

    const Entries inCode = readTs(found);
    const Entries inFile = readTs(QStringLiteral(ORLATCH_TS_FILE));
    const QRegularExpression chinese(u"\\p{Han}"_s);
    int checked = 0;
    for (const auto& [key, entry] : inCode) {
        if (!key.second.contains(chinese))
            continue;
        ++checked;
        const auto it = inFile.find(key);
        const bool finished = it != inFile.end() && !it->second.unfinished && !it->second.translation.isEmpty();
        EXPECT_TRUE(finished) << "no English for " << key.first.toStdString() << ": " << key.second.toStdString();
    }
    EXPECT_GT(checked, 0);  // lupdate found the code's texts at all
}

// Texts people read say what is true on Linux: no other platform's names or key glyphs.
TEST(Translations, NoTextNamesAnotherPlatform)
{
    static const QRegularExpression foreign(uR"(\bMac\b|\bmacOS\b|Finder|访达|Applications|菜单栏|废纸篓|钥匙串|[⌘⌃⌥])"_s);
    const Entries entries = readTs(QStringLiteral(ORLATCH_TS_FILE));
    for (const auto& [key, entry] : entries) {
        EXPECT_FALSE(key.second.contains(foreign)) << key.second.toStdString();
        EXPECT_FALSE(entry.translation.contains(foreign)) << entry.translation.toStdString();
    }
}

// Counts read in English with their number ("1 mark", "2 marks"); a value after a
// label takes an English colon.
TEST(Translations, CountsTakeTheirNumberAndLabelsAnEnglishColon)
{
    L10n::useInterfaceLanguage(true);
    struct Case {
        const char* context;
        const char* source;
        int n;
        const char* english;
    };
    const Case cases[] = {
        {"MenuBarPanelModel", "%n 个", 1, "1 mark"},
        {"MenuBarPanelModel", "%n 个", 2, "2 marks"},
        {"MenuBarPanelModel", "%n 张", 1, "1 slide"},
        {"SeriesPaneModel", "%n 场", 1, "1 recording"},
        {"SeriesPaneModel", "%n 场", 3, "3 recordings"},
        {"SeriesPane", "%n 场还没有总结，系列总结会缺这几场。", 1,
         "1 recording has no summary; the series summary will leave it out."},
        {"ProcessingCards", "%n 项", 1, "1 item"},
        {"LinkSheet", "%n 个链接", 1, "1 link"},
        {"LiveRecordingModel", "已标记 %n 处 · 再记一句，回车保存", 1, "1 mark · add a note, Return saves it"},
        {"PasteWords", "%n 个词", 1, "1 term"},
        {"SessionHead", "%n 张幻灯片", 1, "1 slide"},
        {"SessionHead", "%n 个标记", 1, "1 mark"},
        {"SessionHead", "%n 个标记", 2, "2 marks"},
        {"ShareMenu", "已被打开 %n 次", 1, "Opened once"},
        {"ShareMenu", "已被打开 %n 次", 3, "Opened 3 times"},
        {"ShareMenu", "只导出我的标记（%n 个）…", 1, "Only my mark (1)…"},
        {"MoreMenu", "去掉所有手动修改（%n 段）…", 1, "Remove all hand edits (1 paragraph)…"},
        {"MoreMenu", "去掉 %n 段的手动修改？", 2, "Remove the hand edits of 2 paragraphs?"},
        {"SessionPane", "这条录音的转写稿你手动改过 %n 段", 1, "You edited 1 paragraph of this transcript by hand"},
        {"SessionReport", "网页报告里改正了 %n 处转写错的词", 1, "The web report corrected 1 misheard word"},
        {"PageNotices", "这段只录了 %n 秒，像是试录或录错了。", 1,
         "Only 1 second was recorded: this looks like a test or a mistake."},
        {"AskPanel", "问过 %n 个问题，点开看", 1, "1 question asked, click to see it"},
        {"PillLabel", "%1：%2", -1, "%1: %2"},
        {"TranscriptRows", "%1：%2", -1, "%1: %2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, c.n), QString::fromUtf8(c.english))
            << c.context << ": " << c.source;
    L10n::useInterfaceLanguage(false);
}
