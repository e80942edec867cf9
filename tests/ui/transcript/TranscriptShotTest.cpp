// The transcript tab drawn under an X server of its own in Chinese and English,
// light and dark, in each of its states, for looking at: the shots go to a folder
// in the temporary directory.

#include "TranscriptWindow.h"

#include "core/L10n.h"
#include "support/EveryLook.h"
#include "support/ShotFolder.h"
#include "ui/session/transcript/ReplaceSheet.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptToolbar.h"
#include "ui/session/transcript/TranscriptTranslationMenu.h"

#include <QDir>
#include <QImage>
#include <QProcess>

using namespace Qt::StringLiterals;
using namespace transcriptfixture;

namespace {

// Draws the transcript tab in a series of states and checks the pictures. TranscriptLook empties
// the folder, passes its path through the environment and has EachState run for each look;
// EachState takes one window through the states in order, saving a PNG after each; TranscriptLook
// then loads the files and compares them. The names here must match those given to shoot, since
// they are the only link between the two tests.
const QStringList shots = {u"list"_s, u"find"_s, u"editor"_s, u"undo"_s, u"replace"_s, u"rename"_s,
                           u"translation"_s, u"marks"_s, u"raw"_s};

using TranscriptShots = TranscriptWindowFixture;

}  // namespace

// Run by TranscriptLook, once for each language and appearance.
TEST_F(TranscriptShots, EachState)
{
    const QString folder = qEnvironmentVariable("ORLATCH_TRANSCRIPT_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by TranscriptLook under an X server";
    // Any value but "en" gives Chinese and any but "dark" gives light, so with neither variable
    // set the files end in -zh-light.png.
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    L10n::useInterfaceLanguage(english);
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    show(1100, 760);
    Theme::instance()->setDark(dark);  // after the views took the desktop's
    // A failed ASSERT in here leaves only the lambda: the failure is recorded and the test goes on
    // to the next state.
    const auto shoot = [&](const QString& name) {
        still();
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(folder + u'/' + name + suffix));
    };

    shoot(u"list"_s);
    tab->findBar()->openFind(QVariant(u"gradient"_s));
    tab->findBar()->stepFind(1);
    shoot(u"find"_s);
    tab->findBar()->close();

    tab->editParagraph(5);
    shown(u"transcript.editor.field"_s);
    shoot(u"editor"_s);
    // Deletes the paragraph the editor has open, so it must follow editParagraph. The deletion is
    // not undone, and the later shots show the transcript without it.
    tab->editing()->deleteParagraph();
    ASSERT_TRUE(waitFor([&] { return find(u"transcript.undo"_s) && find(u"transcript.undo"_s)->isVisible(); }));
    shoot(u"undo"_s);

    tab->toolbar()->openReplace();
    tab->replaceSheet()->setFind(u"weights"_s);
    tab->replaceSheet()->setReplacement(u"parameters"_s);
    shoot(u"replace"_s);
    // Cancelled rather than applied, so the later shots keep the word "weights".
    tab->replaceSheet()->cancel();

    tab->renameSpeaker(u"B"_s);
    shoot(u"rename"_s);
    tab->toolbar()->cancelRename();

    TranscriptTranslationMenu& menu = *tab->toolbar()->translation();
    menu.prepare();
    menu.translateTo(u"es"_s);
    ASSERT_TRUE(waitFor([&] { return !model->translateJobs().contains(meta.id); }, 180'000));
    shoot(u"translation"_s);

    tab->toolbar()->onlyMarks(QString());
    shoot(u"marks"_s);
    // Ends the marks-only view, so that the raw shot shows the whole transcript.
    tab->toolbar()->showAll();

    tab->toolbar()->setShowRaw(true);
    shoot(u"raw"_s);
}

TEST(TranscriptLook, DrawnInBothLanguagesAndAppearances)
{
    const QString folder = shotPath(u"orlatch-transcript-shots"_s);
    // With old pictures gone, the loads below can only find what this run drew.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_TRANSCRIPT_SHOTS"_s, folder);
    EXPECT_EQ(drawEveryLook(env, folder, [](const QString&, const QString&) {
        return QStringList{u"--gtest_filter=TranscriptShots.*"_s};
    }), "");
    for (const QString& shot : shots) {
        const QString base = folder + u'/' + shot;
        // Must be spelt as EachState builds its suffix: "list" in Chinese and light is
        // list-zh-light.png.
        const QImage light(base + u"-zh-light.png"_s);
        const QImage dark(base + u"-zh-dark.png"_s);
        const QImage english(base + u"-en-light.png"_s);
        ASSERT_FALSE(light.isNull()) << base.toStdString();
        ASSERT_FALSE(dark.isNull()) << base.toStdString();
        ASSERT_FALSE(english.isNull()) << base.toStdString();
        EXPECT_NE(light.pixelColor(20, 20), dark.pixelColor(20, 20)) << base.toStdString();
        EXPECT_NE(light, english) << base.toStdString();  // the interface's words differ
    }
}
