/*
 * Checks the application log from message to export: masking of secrets, line form, rotation into
 * a second file, the exported text and its header. Messages are queued and written later, so a
 * test calls flush() before it reads the file, or exportText(), which waits as well. Tests that
 * write do so in a TempHome.
 */
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "support/TempHome.h"

#include <QFile>
#include <QRegularExpression>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// Reads the current file and not the rotated one. Queued lines are missing unless the caller has
// waited for them.
QString logText() { return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s)); }

}  // namespace

TEST(AppLog, MaskingPatterns)
{
    // Each row gives a message and its masked form, with near misses that must stay readable. Case
    // does not matter for the prefixes and names, as PK-, BEARER and License show. A named value
    // is hidden from six characters on, and its quotes or a following "&" are kept. In an address
    // everything after "?" or "#" goes, and both come out as "?[hidden]". A long run needs 32
    // characters with letters and digits mixed.
    const std::pair<QString, QString> cases[] = {
        {u"using sk-abcdEFGH12 now"_s, u"using [hidden] now"_s},
        {u"PK-abc_def-gh"_s, u"[hidden]"_s},
        {u"sk-abcdefg stays"_s, u"sk-abcdefg stays"_s},                          // seven key characters
        {u"Authorization: BEARER abc.def=123"_s, u"Authorization: [hidden]"_s},
        {u"api_key=abcdef&x=1"_s, u"api_key=[hidden]&x=1"_s},
        {u"\"token\": \"abcdef\""_s, u"\"token\": \"[hidden]\""_s},
        {u"password: 12345"_s, u"password: 12345"_s},                            // five characters stay
        {u"License='ABCDEFG'"_s, u"License='[hidden]'"_s},
        {u"get https://api.x.com/v1/chat?key=1&b=2 done"_s, u"get https://api.x.com/v1/chat?[hidden] done"_s},
        {u"see http://h/p#frag"_s, u"see http://h/p?[hidden]"_s},
        {u"id a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4 end"_s, u"id [hidden] end"_s},     // 32 with letters and digits
        {u"id a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d end"_s, u"id a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d end"_s},  // 31
        {u"abcdefghijabcdefghijabcdefghijabcdefghij"_s, u"abcdefghijabcdefghijabcdefghijabcdefghij"_s},  // no digit
    };
    for (const auto& [message, masked] : cases)
        EXPECT_EQ(AppLog::mask(message), masked) << message.toStdString();
}

TEST(AppLog, RegisteredSecretsAreMaskedWhateverTheirShape)
{
    TempHome home;
    // The secrets are picked to get past the patterns or collide with them. "short1" begins
    // another secret, so the longer one must be replaced first, or "-and-longer" would remain.
    // "proj." stands before a long run, which a pattern alone could hide while leaving the prefix.
    // "short1" has six characters and is masked, "tiny5" has five and is ignored.
    for (const char* secret : {"hunter2-orlatch", "proj.0123456789abcdefghijklmnopqrstuvwxyz",
                               "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "short1", "short1-and-longer", "pass word/+=",
                               "tiny5"})
        AppLog::addSecret(QString::fromUtf8(secret));
    // The secret with a space and symbols has to be found as typed and in its percent-encoded
    // form, since a URL in a message carries the latter.
    const std::pair<QString, QString> cases[] = {
        {u"HTTP 401 Incorrect API key provided: hunter2-orlatch."_s, u"HTTP 401 Incorrect API key provided: [hidden]."_s},
        {u"key proj.0123456789abcdefghijklmnopqrstuvwxyz end"_s, u"key [hidden] end"_s},  // not half
        {u"密钥0f1e2d3c4b5a69788796a5b4c3d2e1f0无效"_s, u"密钥[hidden]无效"_s},                // no word boundary
        {u"short1-and-longer / short1"_s, u"[hidden] / [hidden]"_s},                    // the longer one whole
        {u"get http://h/v1/pass%20word%2F%2B%3D/models"_s, u"get http://h/v1/[hidden]/models"_s},
        {u"\"pass word/+=\""_s, u"\"[hidden]\""_s},
        {u"tiny5 stays"_s, u"tiny5 stays"_s},                                           // under the minimum
    };
    for (const auto& [message, masked] : cases)
        EXPECT_EQ(AppLog::mask(message), masked) << message.toStdString();

    // Both the log and its export, also of lines from before the secret was known.
    writeFile(AppLog::folder() + u"/orlatch.1.log"_s, "2024-01-01 00:00:00.000 ERROR old echo of hunter2-orlatch\n");
    AppLog::error(u"HTTP 401 for hunter2-orlatch"_s);
    // The older file was written directly and holds the secret in plain text, so the export must
    // mask again while reading. It also waits for the queued error, which is why logText() needs
    // no flush() below.
    const QString text = AppLog::exportText(u"HEAD"_s);
    EXPECT_FALSE(text.contains(u"hunter2"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"ERROR old echo of [hidden]\n"_s));
    EXPECT_TRUE(logText().contains(u"ERROR HTTP 401 for [hidden]\n"_s));
}

TEST(AppLog, LineFormLineBreaksAndErrorMarker)
{
    TempHome home;
    // Line breaks become a visible mark, so one message stays one line and cannot pass for several
    // entries.
    AppLog::info(u"first\nsecond\nthird"_s);
    AppLog::error(u"it broke with sk-abcdefgh123"_s);
    AppLog::flush();
    const QStringList lines = logText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last "\n"
    static const QRegularExpression stamp(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} "_s);
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // The time stamp has 23 characters and a space follows, so the message begins at 24.
    EXPECT_EQ(lines[0].mid(24), u"first ⏎ second ⏎ third"_s);
    EXPECT_EQ(lines[1].mid(24), u"ERROR it broke with [hidden]"_s);
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST(AppLog, LogsStayInTheDefaultRootWhenTheDataRootMoves)
{
    TempHome home;
    EXPECT_EQ(AppLog::folder(), AppPaths::defaultRoot() + u"/Logs"_s);
}

TEST(AppLog, RotatesPastTheLimit)
{
    TempHome home;
    const QString current = AppLog::folder() + u"/orlatch.log"_s;
    const QString older = AppLog::folder() + u"/orlatch.1.log"_s;
    writeFile(older, "previous generation\n");

    // The size is checked before a line is written, and the file must be over the limit to rotate.
    // This line is therefore still appended, and that takes the file past the limit.
    writeFile(current, QByteArray(AppLog::rotationSize, 'x'));  // exactly at the limit: no rotation
    AppLog::info(u"at the limit"_s);
    AppLog::flush();
    EXPECT_EQ(readFile(older), "previous generation\n");
    EXPECT_TRUE(readFile(current).endsWith("at the limit\n"));

    // Now the full file moves to orlatch.1.log, replacing the generation there, and the line opens
    // a new file. That leaves two generations at most.
    AppLog::info(u"past the limit"_s);  // the file now holds more than 1,000,000 bytes
    AppLog::flush();
    EXPECT_TRUE(readFile(older).startsWith("xxxx"));
    EXPECT_TRUE(readFile(older).endsWith("at the limit\n"));
    EXPECT_TRUE(logText().endsWith(u"past the limit\n"_s));
    EXPECT_EQ(logText().count(u'\n'), 1);
}

TEST(AppLog, ExportJoinsBothGenerations)
{
    TempHome home;
    // With no log files the export still has its heading and says that it is empty.
    EXPECT_EQ(AppLog::exportText(u"HEAD"_s), u"HEAD\n\n(empty)\n"_s);
    // The older generation comes first, so the export reads in order of time.
    writeFile(AppLog::folder() + u"/orlatch.1.log"_s, "old\n");
    AppLog::info(u"new"_s);
    const QString text = AppLog::exportText(u"HEAD"_s);  // waits for the queued line
    EXPECT_TRUE(text.startsWith(u"HEAD\n\nold\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u" new\n"_s));
}

TEST(AppLog, HeaderNamesVersionSystemMachineAndLanguage)
{
    const QStringList parts = AppLog::header().split(u" · "_s);
    // A fatal check, because the four parts are read by index below.
    ASSERT_EQ(parts.size(), 4) << AppLog::header().toStdString();
    static const QRegularExpression first(u"^Orlatch \\d+\\.\\d+\\.\\d+ \\(\\d{4}-\\d{2}-\\d{2}\\)$"_s);
    EXPECT_TRUE(first.match(parts[0]).hasMatch()) << parts[0].toStdString();
    EXPECT_TRUE(parts[1].contains(u"Linux"_s));
    EXPECT_FALSE(parts[2].isEmpty());
    EXPECT_FALSE(parts[3].isEmpty());
}

TEST(AppLog, ErrorChangesLogOnlyNewAndChangedEntries)
{
    TempHome home;
    // The maps cover four situations: "a" is unchanged, "b" has a new text, "c" is new and "gone"
    // has disappeared. Just "b" and "c" are logged, so an error that persists does not fill the
    // log and a solved one leaves no line.
    const QMap<QString, QString> old{{u"a"_s, u"same"_s}, {u"b"_s, u"before"_s}, {u"gone"_s, u"x"_s}};
    const QMap<QString, QString> now{{u"a"_s, u"same"_s}, {u"b"_s, u"after"_s}, {u"c"_s, u"new"_s}};
    // The current map comes first, then the former one. QMap runs in key order, so "b" is logged
    // before "c".
    AppLog::logErrorChanges(now, old, u"summary"_s);
    AppLog::flush();
    const QStringList lines = logText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].mid(24), u"ERROR summary b: after"_s);
    EXPECT_EQ(lines[1].mid(24), u"ERROR summary c: new"_s);
}
