// The shell on a real X display with a window manager (FileDialogsTest runs this
// program under Xvfb and openbox): every file dialog opens over the main window,
// lists a folder of the test's own and takes a file picked with the keyboard
// alone; and a recording dragged out of the sidebar by the pointer (XTest, through
// xdotool) drops its note as a Markdown file on another window.

#include "ShellFixture.h"

#include "support/FindNamed.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"

#include "exchange/Exports.h"
#include "ui/main/SidebarModel.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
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
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window, 30'000));
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 30'000));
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

    // The paths the dialog's list shows, read from its folder model.
    static QStringList listed(QQuickItem* list)
    {
        QStringList paths;
        auto* rows = list ? list->property("model").value<QObject*>() : nullptr;
        for (int i = 0; rows && i < list->property("count").toInt(); ++i) {
            QVariant path;
            QMetaObject::invokeMethod(rows, "get", Q_RETURN_ARG(QVariant, path), Q_ARG(int, i), Q_ARG(QString, u"filePath"_s));
            paths.append(path.toString());
        }
        return paths;
    }
    // The dialog open, once it lists the files of `in` (which it is turned to, when given). The
    // folder model reads a folder on a thread of its own and keeps showing the folder before
    // until it has: the count alone may be the folder the dialog opened in (the build's, whose
    // one subfolder a Return would then open instead of picking a file). `turn`: the dialog is
    // turned to `in`; else it must have opened there itself. An empty list counts once the model
    // has read `in` (before, it may still show the folder before, and a Tab then goes elsewhere).
    void shows(QObject* dialog, int files, const std::optional<QString>& in, bool turn = true)
    {
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 10'000))
            << dialog->objectName().toStdString() << " did not open";
        if (in && turn)
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(*in));
        QQuickItem* list = nullptr;
        const auto read = [&] {
            auto* rows = list ? list->property("model").value<QObject*>() : nullptr;
            constexpr int ready = 1;  // FolderListModel.Ready
            return rows && rows->property("folder").toUrl() == QUrl::fromLocalFile(*in)
                   && rows->property("status").toInt() == ready;
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                list = shownNamed(window->contentItem(), u"fileDialogListView"_s);
                const QStringList paths = listed(list);
                return list && paths.size() == files && list->hasActiveFocus() && (!in || read())
                       && std::all_of(paths.begin(), paths.end(),
                                      [&](const QString& p) { return !in || QFileInfo(p).absolutePath() == *in; });
            },
            30'000))
            << dialog->objectName().toStdString() << " shows no list of " << in.value_or(u"its folder"_s).toStdString()
            << " in 30 s: it is turned to " << dialog->property("currentFolder").toUrl().toString().toStdString()
            << " and lists \"" << listed(list).join(u"\", \""_s).toStdString() << "\""
            << (list && !list->hasActiveFocus() ? ", without the keyboard" : "");
    }
    // Keys go to the window while it has the keyboard (a window manager may hand it round).
    void key(Qt::Key k)
    {
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 30'000));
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
    shows(exportWords, 0, documents, false);  // in the folder of the name it suggests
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

namespace {

// xdotool's pointer, which moves and presses through XTest as a person's mouse does;
// started without waiting (a drag's own loop runs meanwhile).
void pointer(const QStringList& args)
{
    auto* run = new QProcess;
    QObject::connect(run, &QProcess::finished, run, &QObject::deleteLater);
    run->start(u"xdotool"_s, args);
}

QStringList at(QPointF global) { return {QString::number(qRound(global.x())), QString::number(qRound(global.y()))}; }

}  // namespace

// A recording dragged out of the sidebar onto another program's window: a system drag,
// whose loop keeps the main thread's timers going (the recorder's 0.1 s tick is one),
// carrying the recording's note, as the notes folder keeps it, as a Markdown file.
TEST_F(FileDialogScenario, ARecordingDraggedOutDropsItsNoteAndTheTickGoesOn)
{
    const SessionMeta talk = recordingOn(0, QTime(9, 0), u"周会: 预算"_s);
    library().saveTranscript({{0, 6, u"我们先看预算。"_s}, {6, 12, u"然后是招聘。"_s}}, talk.id);
    open();
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = shownNamed(window->contentItem(), u"sidebar.session."_s + talk.id)); }, 10'000));
    EXPECT_FALSE(row->property("dragging").toBool());

    // The other program's window, beside the main one, taking files dropped on it.
    QQmlComponent other(engine.get());
    other.setData("import QtQuick\nWindow { id: w; width: 320; height: 240; visible: true; title: \"drop target\"\n"
                  "property var dropped: []; property bool inside: false\n"
                  "DropArea { anchors.fill: parent\n"
                  "  onEntered: (drag) => { w.inside = true; drag.accept(Qt.CopyAction) }\n"
                  "  onDropped: (drop) => { w.dropped = drop.urls; drop.accept(Qt.CopyAction) } } }",
                  QUrl());
    std::unique_ptr<QQuickWindow> target(qobject_cast<QQuickWindow*>(other.create()));
    ASSERT_TRUE(target) << other.errorString().toStdString();
    target->setPosition(window->geometry().right() + 40, window->geometry().top() + 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(target.get(), 30'000));

    // The recorder's tick, a timer of this thread, and a queued call (as the sound's levels
    // come from their thread), counted while the drag is on; the drag moves on only as the
    // ticks come, so a loop that held them back would never drop.
    bool ready = false, nudged = false, moved = false, released = false;
    int ticks = 0, calls = 0;
    QObject::connect(&view->sidebar(), &SidebarModel::dragReady, window, [&] { ready = true; });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!ready || released)
            return;
        if (!nudged) {  // the file is there: the next move starts the drag
            nudged = true;
            pointer(QStringList{u"mousemove"_s} + at(row->mapToGlobal(QPointF(row->width() / 2 + 50, row->height() / 2 + 6))));
            return;
        }
        if (!row->property("dragging").toBool())
            return;
        ++ticks;
        QMetaObject::invokeMethod(window, [&] { ++calls; }, Qt::QueuedConnection);
        if (ticks == 5 && !moved) {
            moved = true;
            pointer(QStringList{u"mousemove"_s} + at(target->mapToGlobal(QPointF(150, 110))));
        } else if (moved && target->property("inside").toBool() && ticks >= 8) {
            released = true;
            pointer(QStringList{u"mousemove"_s} + at(target->mapToGlobal(QPointF(160, 120))) + QStringList{u"mouseup"_s, u"1"_s});
        }
    });
    tick.start();
    // Should the drag never end, the pointer is let go after a minute, and the checks below fail.
    std::mutex lock;
    std::condition_variable ended;
    bool over = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        if (!ended.wait_for(held, std::chrono::seconds(60), [&] { return over; }))
            QProcess::execute(u"xdotool"_s, {u"mouseup"_s, u"1"_s});
    });

    const QPointF start = row->mapToGlobal(QPointF(row->width() / 2, row->height() / 2));
    QProcess::execute(u"xdotool"_s, QStringList{u"mousemove"_s} + at(start) + QStringList{u"mousedown"_s, u"1"_s});
    QProcess::execute(u"xdotool"_s, QStringList{u"mousemove"_s} + at(start + QPointF(12, 2)));
    QProcess::execute(u"xdotool"_s, QStringList{u"mousemove"_s} + at(start + QPointF(40, 4)));
    const bool dropped = QTest::qWaitFor([&] { return !target->property("dropped").toList().isEmpty(); }, 60'000);
    {
        std::lock_guard held(lock);
        over = true;
    }
    ended.notify_all();
    watchdog.join();

    ASSERT_TRUE(dropped) << "file ready " << ready << ", ticks in the drag " << ticks << ", target at "
                         << target->geometry().x() << "," << target->geometry().y() << " " << target->width() << "x"
                         << target->height() << ", main " << window->geometry().right() << ", pointer "
                         << QCursor::pos().x() << "," << QCursor::pos().y() << ", entered " << target->property("inside").toBool();
    EXPECT_GE(ticks, 8) << "the tick went on while the drag ran";
    EXPECT_GE(calls, 7) << "queued calls were delivered while the drag ran";
    const QList<QVariant> urls = target->property("dropped").toList();
    ASSERT_EQ(urls.size(), 1);
    const QString file = urls[0].toUrl().toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), u"周会- 预算.md"_s);
    EXPECT_EQ(QString::fromUtf8(readFile(file)), Exports::noteText(*model, talk.id));
    EXPECT_TRUE(readFile(file).contains("然后是招聘。"));

    // The row takes the pointer again after the drag: a click opens the recording.
    const QPointF centre = row->mapToGlobal(QPointF(row->width() / 2, row->height() / 2));
    QProcess::execute(u"xdotool"_s, QStringList{u"mousemove"_s} + at(centre) + QStringList{u"click"_s, u"1"_s});
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->route() == Route::session(talk.id); }, 10'000));
}
