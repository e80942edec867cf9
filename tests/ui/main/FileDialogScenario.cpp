// Every file dialog of the app on a real X display (FileDialogsTest runs this
// program under Xvfb): each opens over the main window, lists a folder of the
// test's own and takes a file picked with the keyboard alone.

#include "ShellFixture.h"

#include "support/FindNamed.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// The item of that name that is on screen (each dialog keeps its own, hidden while it is closed).
QQuickItem* shownNamed(QQuickItem* root, const QString& name)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownNamed(child, name))
            return found;
    return nullptr;
}

class FileDialogScenario : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        settings().set(u"welcomed"_s, true);
        settings().set(u"spotlight.recordTips"_s, true);  // the record page's first hint, seen before
        folder = home.path(u"picked"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + u"/talk.m4a"_s, "not sound, but a file of the right name");
        writeFile(folder + u"/words.txt"_s, "焦耳定律\n");
    }
    void TearDown() override
    {
        engine.reset();
        view.reset();
        ShellFixture::TearDown();
    }

    QQuickWindow& open()
    {
        AppModel& m = make();
        view = std::make_unique<MainViewModel>(m, settings(), alert);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                      {u"view"_s, QVariant::fromValue(static_cast<QObject*>(view.get()))}});
        engine->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        EXPECT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }

    QObject* object(const QString& name)
    {
        QObject* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = findNamed(window, name)) != nullptr; }, 10'000);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                item = qobject_cast<QQuickItem*>(findNamed(window->contentItem(), name));
                return item && item->isVisible() && item->width() > 0;
            },
            10'000))
            << name.toStdString();
        // Layouts and popups settle over a few frames: click where the item has come to rest.
        const auto centreOf = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        QPointF centre = centreOf();
        int still = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QPointF now = centreOf();
                still = now == centre ? still + 1 : 0;
                centre = now;
                return still >= 5;
            },
            10'000));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The dialog open, once it lists the files of `in` (which it is turned to, when given).
    void shows(QObject* dialog, int files, const std::optional<QString>& in)
    {
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 10'000))
            << dialog->objectName().toStdString() << " did not open";
        if (in)
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(*in));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem* list = shownNamed(window->contentItem(), u"fileDialogListView"_s);
                return list && list->property("count").toInt() == files
                       && list->hasActiveFocus();
            },
            10'000))
            << dialog->objectName().toStdString() << " shows no list of the folder: "
            << dialog->property("currentFolder").toUrl().toString().toStdString();
    }
    // Keys go to the window while it has the keyboard (a window manager may hand it round).
    void key(Qt::Key k)
    {
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, k);
    }
    // Down to the first file, then Return on it, once it holds the keyboard.
    void pickFirst()
    {
        key(Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem* focus = window->activeFocusItem();
                return focus && focus->objectName() == u"fileDialogDelegate0"_s;
            },
            10'000))
            << "the first file did not take the keyboard";
        key(Qt::Key_Return);
    }
    bool closed(QObject* dialog)
    {
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10'000);
    }
    // Queued for import in `model`.
    static bool queued(AppModel& model, const QString& file)
    {
        return QTest::qWaitFor(
            [&] {
                for (const ImportItem& i : model.imports().items)
                    if (i.origin.url == QUrl::fromLocalFile(file))
                        return true;
                return false;
            },
            10'000);
    }

    MainCommands commands{[] {}};
    std::unique_ptr<MainViewModel> view;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    QString folder;
};

}  // namespace

TEST_F(FileDialogScenario, EveryFileDialogTakesAFilePickedWithTheKeyboard)
{
    open();

    // Import Files… (Ctrl+O): the audio and video filter shows the sound file alone.
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QObject* importDialog = object(u"importDialog"_s);
    shows(importDialog, 1, folder);
    pickFirst();
    ASSERT_TRUE(closed(importDialog));
    EXPECT_TRUE(queued(AppModel::shared(), folder + u"/talk.m4a"_s));  // the window's commands reach the app's model

    // The record page's "choose files".
    model->setRoute(Route::record());
    click(u"recordSetup.chooseFiles"_s);
    QObject* files = object(u"recordSetup.files"_s);
    shows(files, 1, folder);
    pickFirst();
    ASSERT_TRUE(closed(files));
    EXPECT_TRUE(queued(*model, folder + u"/talk.m4a"_s));

    // The vocabulary's Import… takes word lists only, and its Export… writes one under the name it suggests.
    model->setRoute(Route::vocabulary());
    click(u"vocab.import"_s);
    QObject* importWords = object(u"vocab.importDialog"_s);
    shows(importWords, 1, folder);
    pickFirst();
    ASSERT_TRUE(closed(importWords));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto items = AppModel::shared().vocabularyItems();  // the page's model
            return std::any_of(items.begin(), items.end(),
                               [](const VocabularyItem& i) { return i.term == u"焦耳定律"_s; });
        },
        10'000));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    click(u"vocab.export"_s);
    click(u"vocab.export.csv"_s);
    QObject* exportWords = object(u"vocab.exportDialog"_s);
    shows(exportWords, 0, std::nullopt);  // in the folder of the name it suggests
    key(Qt::Key_Tab);                     // to the name
    QQuickItem* name = shownNamed(window->contentItem(), u"fileNameTextField"_s);
    ASSERT_TRUE(name && name->hasActiveFocus());
    EXPECT_EQ(name->property("text").toString(), u"Orlatch 词库.csv"_s);
    // Past the filter to the dialog's accepting button (before Cancel), which takes the space bar.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(window->activeFocusItem());
    EXPECT_EQ(window->activeFocusItem()->property("text").toString(), u"保存"_s) << "a save dialog's button says Save";
    key(Qt::Key_Space);
    ASSERT_TRUE(closed(exportWords));
    const QString written = documents + u"/Orlatch 词库.csv"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(written); }, 10'000)) << written.toStdString();
    EXPECT_TRUE(readFile(written).contains("焦耳定律"));
}
