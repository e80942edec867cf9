/*
 * Checks how an earlier data folder and two earlier settings domains are taken over into the
 * current ones. The tests lay out old and new files in a temporary home, call BrandMigration, and
 * read back the files, the settings and the log. Folder entries move only where their name is
 * free, and settings are copied only where the key is not set yet. A marker key records each
 * domain that was read, which keeps a later run from copying from it again.
 */
#include "services/BrandMigration.h"

#include "base/Settings.h"
#include "core/AppLog.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class BrandMigrationTest : public ::testing::Test {
protected:
    QString data(const QString& relative) const { return home.path(u".local/share/"_s + relative); }
    QString config(const QString& relative) const { return home.path(u".config/"_s + relative); }

    // Every path under the data folder with its contents, to see that nothing changed.
    QMap<QString, QByteArray> tree() const
    {
        QMap<QString, QByteArray> out;
        const QString root = home.path(u".local/share"_s);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The log can grow without any data having moved, so it stays out of the snapshot;
            // log() reads it on its own.
            if (path.contains(u"/Orlatch/Logs"_s))
                continue;
            // Folders are entered with a placeholder, so an empty folder that appears or vanishes
            // also shows up as a difference.
            out.insert(path.mid(root.size()), it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(path));
        }
        return out;
    }

    QByteArray log() const
    {
        // Flushed first, so that the file read next holds what was logged up to this call.
        AppLog::flush();
        return readFile(AppLog::folder() + u"/orlatch.log"_s);
    }

    void writeDomain(const QString& relative, const QJsonObject& values) const
    {
        writeFile(config(relative), QJsonDocument(values).toJson());
    }

    TempHome home;
};

}  // namespace

TEST_F(BrandMigrationTest, OnlyTheOldFolderBecomesTheCurrentOne)
{
    writeFile(data(u"Kest/Sessions/2024-05-01_100000/meta.json"_s), "{}");
    writeFile(data(u"Kest/vocabulary.txt"_s), "Orlatch");
    BrandMigration::run();
    // With no Orlatch folder in the way nothing can collide, so nothing of the old folder may stay
    // behind.
    EXPECT_FALSE(QFileInfo::exists(data(u"Kest"_s)));
    EXPECT_EQ(readFile(data(u"Orlatch/Sessions/2024-05-01_100000/meta.json"_s)), "{}");
    EXPECT_EQ(readFile(data(u"Orlatch/vocabulary.txt"_s)), "Orlatch");
    EXPECT_EQ(log().count("moved the Kest data folder"), 1);
}

TEST_F(BrandMigrationTest, AMergeMovesWhatIsFreeAndLeavesCollisionsInTheOldFolder)
{
    writeFile(data(u"Kest/Sessions/old/meta.json"_s), "old");
    writeFile(data(u"Kest/vocabulary.txt"_s), "kest words");
    writeFile(data(u"Kest/.hidden"_s), "h");
    writeFile(data(u"Orlatch/Sessions/new/meta.json"_s), "new");
    // True means that something was moved, even though a collision is left over.
    EXPECT_TRUE(BrandMigration::moveDataFolder(home.path(u".local/share"_s)));
    EXPECT_EQ(readFile(data(u"Orlatch/vocabulary.txt"_s)), "kest words");
    EXPECT_EQ(readFile(data(u"Orlatch/.hidden"_s)), "h");
    EXPECT_EQ(readFile(data(u"Orlatch/Sessions/new/meta.json"_s)), "new");
    // Collisions are decided by the top-level name. Both sides have a Sessions folder, so the old
    // one stays whole: its "old" session is not merged in, although that name is free inside the
    // new folder.
    EXPECT_FALSE(QFileInfo::exists(data(u"Orlatch/Sessions/old"_s)));
    EXPECT_EQ(readFile(data(u"Kest/Sessions/old/meta.json"_s)), "old");  // the old folder stays for it
}

TEST_F(BrandMigrationTest, WhenEverythingCollidesNothingMovesAndNothingIsLogged)
{
    writeFile(data(u"Kest/vocabulary.txt"_s), "kest");
    writeFile(data(u"Orlatch/vocabulary.txt"_s), "orlatch");
    BrandMigration::run();
    EXPECT_EQ(readFile(data(u"Orlatch/vocabulary.txt"_s)), "orlatch");
    EXPECT_EQ(readFile(data(u"Kest/vocabulary.txt"_s)), "kest");
    EXPECT_FALSE(log().contains("moved the Kest data folder"));
}

TEST_F(BrandMigrationTest, SettingsAreCopiedOncePerDomainWithoutOverwriting)
{
    // Three layers meet here: a value already set, the older app id's domain and the Kest domain.
    // autoStopMinutes is in the first and third, meetingAction in the second and third, so each
    // pair shows which one wins.
    Settings::standard().set(u"autoStopMinutes"_s, 30);
    writeDomain(u"Kest/settings.json"_s, {{u"autoStopMinutes"_s, 5}, {u"meetingAction"_s, u"off"_s},
                                           {u"recentAudioApps"_s, QJsonArray{u"zoom"_s}}});
    writeDomain(u"com.dornick.Orlatch/settings.json"_s, {{u"meetingAction"_s, u"record"_s}, {u"locale"_s, u"en-GB"_s}});
    BrandMigration::run();

    Settings& s = Settings::standard();
    EXPECT_EQ(s.integerValue(u"autoStopMinutes"_s, 0), 30);         // ours stays
    EXPECT_EQ(s.string(u"meetingAction"_s), u"record"_s);           // the old app id's domain comes first
    EXPECT_EQ(s.string(u"locale"_s), u"en-GB"_s);
    EXPECT_EQ(s.stringList(u"recentAudioApps"_s), QStringList{u"zoom"_s});
    EXPECT_TRUE(s.boolValue(u"migratedFromOldAppID"_s, false));
    EXPECT_TRUE(s.boolValue(u"migratedFromKest"_s, false));
    // The three are meetingAction, locale and recentAudioApps. autoStopMinutes was already set,
    // and the second meetingAction no longer finds its key free, so neither counts.
    EXPECT_TRUE(log().contains("copied 3 old settings"));
}

TEST_F(BrandMigrationTest, AMarkerIsSetEvenWhenNothingWasCopied)
{
    Settings::standard().set(u"autoStopMinutes"_s, 30);
    // A source is a set of values with the name of the marker to set once they have been handled;
    // passing it directly needs no file.
    const std::vector<BrandMigration::Source> sources = {{{{u"autoStopMinutes"_s, 5}}, u"migratedFromKest"_s}};
    EXPECT_EQ(BrandMigration::copySettings(sources, Settings::standard()), 0);
    EXPECT_TRUE(Settings::standard().boolValue(u"migratedFromKest"_s, false));
    EXPECT_EQ(Settings::standard().integerValue(u"autoStopMinutes"_s, 0), 30);
}

TEST_F(BrandMigrationTest, ASecondRunChangesNothingEvenWhenTheOldDomainChanged)
{
    writeFile(data(u"Kest/Sessions/a/meta.json"_s), "a");
    writeFile(data(u"Kest/templates.json"_s), "[]");
    // templates.json exists on both sides, so the Kest folder outlives the first run and the
    // second run meets the same collision again.
    writeFile(data(u"Orlatch/templates.json"_s), "[1]");
    writeDomain(u"Kest/settings.json"_s, {{u"summaryLanguage"_s, u"german"_s}});
    BrandMigration::run();

    const QMap<QString, QByteArray> files = tree();
    const QByteArray settings = readFile(Settings::standard().path());
    // One value changes and one key is new. findSpeakers would be free to copy, so only the marker
    // can keep it out of the settings.
    writeDomain(u"Kest/settings.json"_s, {{u"summaryLanguage"_s, u"french"_s}, {u"findSpeakers"_s, false}});
    const QByteArray before = log();
    BrandMigration::run();

    EXPECT_EQ(readFile(Settings::standard().path()), settings);
    EXPECT_EQ(tree(), files);
    // The remaining collision must not be logged again at every start.
    EXPECT_EQ(log(), before);
    EXPECT_EQ(readFile(data(u"Kest/templates.json"_s)), "[]");  // the collision is still there, untouched
}

TEST_F(BrandMigrationTest, AMissingOrUnreadableDomainIsNoSourceAndSetsNoMarker)
{
    // This is the unreadable domain; the other one is missing, since no file is written for it.
    writeFile(config(u"Kest/settings.json"_s), "{ not json");
    EXPECT_EQ(BrandMigration::persistentDomain(BrandMigration::kestDomain), std::nullopt);
    BrandMigration::run();
    EXPECT_FALSE(Settings::standard().contains(u"migratedFromKest"_s));
    EXPECT_FALSE(Settings::standard().contains(u"migratedFromOldAppID"_s));
    // Once it reads, it is taken over.
    writeDomain(u"Kest/settings.json"_s, {{u"autoClean"_s, false}});
    BrandMigration::run();
    // The fallback is true, so false can only come from the copied value.
    EXPECT_FALSE(Settings::standard().boolValue(u"autoClean"_s, true));
    EXPECT_TRUE(Settings::standard().boolValue(u"migratedFromKest"_s, false));
}
