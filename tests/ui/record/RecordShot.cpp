// Draws the record setup and saves PNGs:
//   orlatch_record_shot <out folder> <zh|en> <light|dark>
// One picture a scene and size: each source's setup (web, meeting, mic), the
// sound check hearing speech on a private PulseAudio daemon, the link and
// outline sheets, the processing cards, the open tips, the microphone menu and a language
// without a speech model, at 1280×800 and
// 860×560. Run under an X server, where Qt Quick draws with its shaders.

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "core/L10n.h"
#include "exchange/ImportQueue.h"
#include "library/SessionStore.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/audio/SpeechSamples.h"
#include "recording/InputDevices.h"
#include "recording/SoundChecker.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "support/TempHome.h"
#include "ui/kit/Theme.h"
#include "ui/record/LinkSheet.h"
#include "ui/record/OutlineSheet.h"
#include "ui/record/RecordPaneModel.h"
#include "ui/record/RecordSetup.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

// Links the static QML module in, so that the import in the scene's QML can be resolved.
Q_IMPORT_QML_PLUGIN(Orlatch_RecordPlugin)

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the base recorder. The page needs one to bind to, and no scene starts a
// recording.
class IdleRecorder : public Recorder {};

// Depth-first search that tests the item itself before its children and returns the first match,
// or null. It follows visual children, which need not be QObject children.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Returns after count frames have been shown, or after 20 seconds if the window is not drawn; the
// caller is not told which.
void waitFrames(QQuickWindow* window, int count)
{
    int frames = 0;
    QEventLoop loop;
    // Qt Quick draws no new frame when nothing has changed, so each frame asks for the next. With
    // the loop as context the lambda runs on this thread even if the signal comes from a render
    // thread, so the plain counter needs no lock.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (++frames == count)
            loop.quit();
        else
            window->update();
    });
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(connection);
}

// Waits with the event loop running, so timers, animations and audio go on, which a plain sleep
// would hold up.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One item for each look of a card: downloading, transcribing, failed, and d with the stage it was
// created with. The third link holds markup, so the picture shows how such a name is drawn.
ImportQueue imports(const QString& folder)
{
    ImportQueue queue;
    auto link = [](const QString& url) { return ImportItem(QUuid::createUuid(), {ImportItem::Origin::Kind::link, QUrl(url)}); };
    ImportItem a = link(u"https://www.youtube.com/watch?v=growth-lecture-3"_s);
    a.stage = ImportItem::Stage::downloading(0.42);
    ImportItem b(QUuid::createUuid(), {ImportItem::Origin::Kind::file, QUrl::fromLocalFile(folder + u"/产品增长课 第二讲.m4a"_s)});
    b.stage = ImportItem::Stage::transcribing(125, 600);
    ImportItem c = link(u"https://example.org/talk/<b>x</b>"_s);
    c.stage = ImportItem::Stage::failed(u"下载失败：这个视频需要登录才能观看。"_s);
    ImportItem d = link(u"https://vimeo.com/123456"_s);
    for (const auto& item : {a, b, c, d})
        queue.append(item);
    return queue;
}

}  // namespace

// Returns 2 for wrong arguments and 1 when the page cannot be created or a picture fails;
// otherwise 0.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four counts the program's own name plus the three arguments.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orlatch_record_shot <out folder> <zh|en> <light|dark>\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    // Any word other than "en" gives Chinese, and in the same way any word other than "dark" gives
    // the light theme.
    L10n::useInterfaceLanguage(args[2] == u"en"_s);
    Theme::instance()->setDark(args[3] == u"dark"_s);
    // Without the sound tools the pictures are still drawn, but the sound check scene then has no
    // speech to show.
    const bool sound = SoundDaemon::available() && speechToolsAvailable();

    int failures = 0;
    for (const QString& scene : {u"web"_s, u"meeting"_s, u"mic"_s, u"soundcheck"_s, u"link"_s, u"outline"_s,
                                 u"processing"_s, u"tips"_s, u"menu"_s, u"nomodel"_s}) {
        // Each scene gets its own home, store, models and window. The home is declared first so
        // that it outlives them all.
        TempHome home;
        std::unique_ptr<SoundDaemon> daemon;
        if (sound)
            daemon = std::make_unique<SoundDaemon>();
        Settings::standard().set(u"KestFreeBytes"_s, 48'000'000'000.0);
        SessionStore store;
        AppServices services;
        services.recorder = std::make_shared<IdleRecorder>();
        AppModel model(store, services);
        InputDeviceList mics;
        SoundChecker checker(*services.recorder);
        // The scenes that show a sheet, cards, tips or a menu all sit on the meeting setup.
        if (scene == u"web"_s)
            RecordingPrefs::setSource(RecordingSource::web);
        else if (scene == u"mic"_s)
            RecordingPrefs::setSource(RecordingSource::mic);
        else
            RecordingPrefs::setSource(RecordingSource::meeting);
        if (scene == u"meeting"_s) {
            RecordingPrefs::setScreenMode(ScreenMode::on, RecordingSource::meeting);
            RecordingPrefs::setPendingOutline(u"一、冷启动\n二、留存"_s);
        }
        // Made after the preferences above are stored, because a setup takes its choices from them
        // when it is created.
        RecordPaneModel pane(model, mics, &checker);
        RecordSetup* setup = pane.setup();
        if (scene == u"link"_s) {
            // Replaced before pasteLink is called, so the sheet is filled from this text, two
            // links among words, and not from the machine's clipboard.
            setup->linkSheet().clipboard = [] { return u"回放在这里 https://www.youtube.com/watch?v=abc 还有 https://vimeo.com/1"_s; };
            setup->pasteLink();
        }
        if (scene == u"outline"_s) {
            setup->editOutline();
            // Three lines repeated three times give nine, with markup among them.
            setup->outlineSheet().setText(u"一、冷启动的三种做法\n二、留存 <b>x</b>\n三、定价\n"_s.repeated(3));
        }
        if (scene == u"processing"_s)
            model.setImports(imports(home.path()));
        if (scene == u"tips"_s)
            setup->toggleTips();
        if (scene == u"nomodel"_s) {  // Chinese chosen where only US English has a speech model
            // The answer about models has to be in place before the locale is chosen.
            setup->hasSpeechModel = [](const QString& locale) { return locale == u"en-US"_s; };
            setup->chooseLocale(u"zh-CN"_s);
        }

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Orlatch.Kit\nimport Orlatch.Record\n"
                          "Window { id: w; required property var pane; color: Theme.background\n"
                          "  RecordPane { anchors.fill: parent; model: w.pane } }",
                          QUrl(u"qrc:/shot.qml"_s));
        // Declared after the pane and the engine, so the window is destroyed before either of
        // them.
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue<QObject*>(&pane)}}));
        auto* window = qobject_cast<QQuickWindow*>(made.get());
        // Ends the whole run, since each scene uses the same QML and the next would fail alike.
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        checker.setMainWindow(window);
        window->setPosition(0, 0);
        // One window serves both sizes, so page state carries over from the large picture to the
        // small one.
        for (const QSize size : {QSize(1280, 800), QSize(860, 560)}) {
            window->resize(size);
            window->show();
            window->requestActivate();
            if (scene == u"soundcheck"_s && daemon) {
                // The same speech goes to the microphone's feed and to the computer's output, so
                // both levels have something to show; the pause lets them rise while it plays.
                const Speech talk = makeSpeech(home.path(), u"talk"_s, u"good morning everyone, the lecture starts now, please take a seat"_s);
                daemon->play(talk.wav, u"mic_feed"_s, u"speaker"_s);
                daemon->play(talk.wav, u"rec_sink"_s, u"player"_s);
                waitMs(1800);
            }
            waitFrames(window, 4);
            waitMs(400);
            if (scene == u"menu"_s) {
                // Emits the pill's signal by name instead of clicking. A missing pill or signal
                // counts as a failure, yet the picture is still taken.
                QObject* pill = findItem(window->contentItem(), u"option.mic.pill"_s);
                if (!pill || !QMetaObject::invokeMethod(pill, "clicked"))
                    ++failures;
            }
            // The lower scenes show the end of the page.
            if (scene == u"processing"_s || scene == u"tips"_s)
                if (QObject* scroll = window->findChild<QObject*>(u"recordSetup.scroll"_s))
                    scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble()
                                                                      - scroll->property("height").toDouble()));
            // The menu or the new scroll position has to be drawn before the window is grabbed.
            waitFrames(window, 4);
            // The first call fills %1 to %4 together, the next two the size, giving for example
            // web-zh-light-1280x800.png in the out folder.
            const QString name = QStringLiteral("%1/%2-%3-%4-%5x%6.png")
                                     .arg(out, scene, args[2], args[3])
                                     .arg(size.width())
                                     .arg(size.height());
            // A picture that cannot be saved is counted and the rest are still drawn, so one run
            // gives as many as it can.
            if (!window->grabWindow().save(name))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
