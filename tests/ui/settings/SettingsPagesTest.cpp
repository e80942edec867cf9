// The general, recording, templates and about pages, driven by mouse and keys on
// their object names over real owners in a private home, each change checked
// where it lands: the autostart entry, a hot key grabbed on an X server of the
// suite's own (and seen by a second client there), the settings file, the speech
// models (installed through a PackageKit stand-in on a private bus), the notes
// folder, the voice book, templates.json, the exported log; and the app made
// again over the same home shows them. The pictures of every page come from here too.
#include "SettingsPageFixture.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"

#include "../../platform/notifications/NotificationServer.h"
#include "core/AppLog.h"
#include "core/AppRelease.h"
#include "library/SessionStore.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/PackageInstaller.h"
#include "platform/hotkeys/HotKeyGrabber.h"
#include "platform/hotkeys/XServer.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/system/MachineInfo.h"
#include "services/AppVersion.h"
#include "services/UpdateSite.h"
#include "services/RecordingPrefs.h"
#include "speech/VoiceBook.h"
#include "summary/OutputLanguage.h"
#include "summary/SummaryTemplate.h"
#include "summary/TemplateStore.h"
#include "support/CanaryLibrary.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/KnownVoicesSection.h"
#include "ui/settings/LanguagePicker.h"
#include "ui/settings/MeetingSection.h"
#include "ui/settings/NoticesSheet.h"
#include "ui/settings/NotesFolderSection.h"
#include "ui/settings/OptionList.h"
#include "platform/hotkeys/GnomeShortcuts.h"
#include "services/HotKeyLink.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "ui/settings/GnomeKeysSection.h"
#include "ui/settings/MeetingSection.h"
#include "ui/settings/RecordingPage.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/TemplatesSection.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QOpenGLContext>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace settingstest;

namespace {

// PackageKit's session interface as the test plays it: each install is recorded,
// then done by `install` or refused as a user who declines.
class PackageKitStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Modify2")

public:
    std::function<void(const QStringList&)> install;
    bool declines = false;
    QList<QStringList> asked;

public slots:
    void InstallPackageNames(const QStringList& packages, const QString& interaction, const QString& desktopId,
                             const QVariantMap& platformData)
    {
        Q_UNUSED(interaction);
        Q_UNUSED(platformData);
        asked.append(packages);
        if (declines || desktopId != u"orlatch"_s) {
            sendErrorReply(u"org.freedesktop.PackageKit.Modify2.Cancelled"_s, u"the user declined"_s);
            return;
        }
        if (install)
            install(packages);
    }
};

class DesktopCalls : public DesktopService {
public:
    void reveal(const QString& path) override { revealed.append(path); }
    void open(const QString& path) override { opened.append(path); }
    QStringList revealed;
    QStringList opened;
};

HotKeyChord chord(const QString& key, bool control, bool alt, bool super = false, bool shift = false)
{
    HotKeyChord c;
    c.key = key;
    c.control = control;
    c.alt = alt;
    c.super = super;
    c.shift = shift;
    return c;
}

// Whether a program of its own, on the same display, can take the combination now.
bool freeForOthers(const QByteArray& display, const HotKeyChord& c)
{
    HotKeyGrabber other(display);
    try {
        other.grab(c, [] {});
        return true;
    } catch (const HotKeyGrabError& e) {
        EXPECT_EQ(e.kind(), HotKeyGrabError::Kind::taken) << e.what();
        return false;
    }
}

class SettingsPagesTest : public SettingsPageTest {
protected:
    static void SetUpTestSuite()
    {
        server = new XServer;
        grabber = new HotKeyGrabber(server->display());
        hotKeyGrabber = grabber;
        notesCopies = true;
    }
    static void TearDownTestSuite()
    {
        hotKeyGrabber = nullptr;
        notesCopies = false;
        delete grabber;
        delete server;
        grabber = nullptr;
        server = nullptr;
    }
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        ASSERT_TRUE(server->isRunning());
        model.services().desktop = desktop;
    }

    // The pane over the owners, with `over` as the central model (a later run of the app).
    SettingsServices with(AppModel& over)
    {
        SettingsServices s = services();
        s.model = &over;
        s.noticesFile = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                        u"/../share/orlatch/Acknowledgements.txt"_s);
        return s;
    }
    QQuickItem* openPage(const QString& page, std::optional<SettingsServices> s = std::nullopt, int height = 760,
                         int width = 1000)
    {
        settings.set(SettingsPane::pageKey, page);
        return open(s ? *s : with(model), height, width);
    }
    // The app quit and opened again over the same home: the settings read from disk.
    void restart()
    {
        close();
        model.unregisterHotKeys();
        settings.reopen(settings.path());
    }
    template <class T> T* pageModel() { return pane_ ? qobject_cast<T*>(pane_->pageModel()) : nullptr; }

    bool checked(const QString& name)
    {
        QQuickItem* at = await(name);
        return at && at->property("checked").toBool();
    }
    // Opens the picker, scrolls to the entry of that value and clicks it. The list opens at
    // the marked entry; rows out of sight are made only a little at a time, as frames allow.
    void pick(const QString& picker, const QString& value)
    {
        click(picker);
        QQuickItem* list = await(picker + u".list"_s);
        ASSERT_TRUE(list);
        const auto* options = qobject_cast<const OptionList*>(list->property("model").value<QObject*>());
        ASSERT_TRUE(options);
        int row = 0;
        while (row < options->count() && options->valueAt(row) != value)
            ++row;
        ASSERT_LT(row, options->count()) << value.toStdString();
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4 /* ListView.Contain */));
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window_.get(), 5000));
        QQuickItem* entry = await(picker + u".entry."_s + value);
        ASSERT_TRUE(entry);
        click(entry);
        EXPECT_TRUE(waitFor([&] { return !item(picker + u".menu"_s); }, 30'000));
    }
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window_.get(), key, modifiers);
    }
    // The app coming back to the front, as when the user returns from a terminal.
    static void appActivated()
    {
        QMetaObject::invokeMethod(qApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    }
    void answerDialog(const QString& dialog, int button)
    {
        ASSERT_TRUE(awaitPopup(dialog));
        click(u"confirm.button"_s + QString::number(button));
        EXPECT_TRUE(waitFor([&] { return !popup(dialog); }, 30'000));
    }

    static inline XServer* server = nullptr;
    static inline HotKeyGrabber* grabber = nullptr;
    std::shared_ptr<DesktopCalls> desktop = std::make_shared<DesktopCalls>();
};

}  // namespace

TEST_F(SettingsPagesTest, OpenAtLoginIsTheAutostartEntryOnDisk)
{
    const QString entry = LoginItem::defaultPath();
    ASSERT_TRUE(entry.startsWith(home.path()));
    ASSERT_TRUE(openPage(u"general"_s));
    EXPECT_FALSE(checked(u"general.launchAtLogin"_s));

    click(u"general.launchAtLogin"_s);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(entry); }));
    EXPECT_TRUE(readFile(entry).contains(LoginItem::execQuoted(QCoreApplication::applicationFilePath()).toUtf8()));
    EXPECT_TRUE(checked(u"general.launchAtLogin"_s));

    // Taken away outside the app: the switch says so once the app is back in front.
    QFile::remove(entry);
    appActivated();
    EXPECT_TRUE(waitFor([&] { return !checked(u"general.launchAtLogin"_s); }));

    // From the keyboard.
    QQuickItem* toggle = await(u"general.launchAtLogin"_s);
    toggle->forceActiveFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(entry) && checked(u"general.launchAtLogin"_s); }));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(entry) && !checked(u"general.launchAtLogin"_s); }));

    // An entry that cannot be written: the switch springs back to what is on disk.
    QDir(QFileInfo(entry).absolutePath()).removeRecursively();
    writeFile(QFileInfo(entry).absolutePath(), "a file where the folder belongs");
    click(toggle);
    EXPECT_FALSE(checked(u"general.launchAtLogin"_s));
    QFile::remove(QFileInfo(entry).absolutePath());

    click(toggle);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(entry); }));
    restart();
    ASSERT_TRUE(openPage(u"general"_s));
    EXPECT_TRUE(checked(u"general.launchAtLogin"_s));
}

TEST_F(SettingsPagesTest, TheInterfaceLanguageIsStoredAndOffersARestart)
{
    ASSERT_TRUE(openPage(u"general"_s));
    EXPECT_EQ(text(u"general.language"_s), QString()) << "a picker, not a text";
    EXPECT_FALSE(item(u"general.relaunch"_s));
    auto* general = pageModel<GeneralPage>();
    ASSERT_TRUE(general);
    OptionList* options = &general->language().options();
    EXPECT_EQ(options->currentLabel(), u"跟随系统"_s);

    pick(u"general.language"_s, u"en"_s);
    EXPECT_EQ(settings.stringList(u"AppleLanguages"_s), QStringList{u"en"_s});
    EXPECT_EQ(options->currentLabel(), u"English"_s);
    click(u"general.relaunch"_s);
    EXPECT_EQ(relaunches, 1);

    restart();
    ASSERT_TRUE(openPage(u"general"_s));
    general = pageModel<GeneralPage>();
    options = &general->language().options();
    EXPECT_EQ(options->currentLabel(), u"English"_s);
    EXPECT_FALSE(item(u"general.relaunch"_s)) << "this run already speaks it";

    pick(u"general.language"_s, QString());
    EXPECT_FALSE(settings.contains(u"AppleLanguages"_s));
    EXPECT_TRUE(await(u"general.relaunch"_s));

    // A language stored by someone else is shown as it is.
    restart();
    settings.set(u"AppleLanguages"_s, QJsonArray{u"fr"_s});
    ASSERT_TRUE(openPage(u"general"_s));
    options = &pageModel<GeneralPage>()->language().options();
    EXPECT_EQ(options->currentLabel(), u"fr"_s);
    EXPECT_EQ(options->count(), 4);
}

TEST_F(SettingsPagesTest, AHotKeyIsCapturedGrabbedAndRefusedWhenTaken)
{
    const QByteArray display = server->display();
    ASSERT_TRUE(openPage(u"general"_s));
    auto* general = pageModel<GeneralPage>();
    ASSERT_TRUE(general);
    ShortcutRecorder& record = general->recorder(int(AppModel::HotKeyRole::record));
    ShortcutRecorder& mark = general->recorder(int(AppModel::HotKeyRole::mark));
    const auto keyText = [&](const QString& role) {
        QQuickItem* button = await(u"general."_s + role + u"Key.key"_s);
        QObject* face = button ? button->property("contentItem").value<QObject*>() : nullptr;
        return face ? face->property("text").toString() : QString();
    };
    const auto message = [&](const QString& role) {
        QQuickItem* at = item(u"general."_s + role + u"Key.message"_s);
        return at ? at->property("text").toString() : QString();
    };
    EXPECT_EQ(keyText(u"record"_s), ShortcutRecorder::comboText(HotKeyCombo::defaultRecord));

    click(u"general.recordKey.key"_s);
    ASSERT_TRUE(record.isRecording());
    EXPECT_EQ(keyText(u"record"_s), u"请按下新的快捷键…"_s);
    pressKey(Qt::Key_Control, Qt::ControlModifier);  // a modifier alone starts a combination
    EXPECT_EQ(message(u"record"_s), QString());
    pressKey(Qt::Key_K, Qt::ShiftModifier);
    EXPECT_TRUE(message(u"record"_s).startsWith(u"需要同时按住 Ctrl 或 Alt"_s)) << message(u"record"_s).toStdString();
    EXPECT_TRUE(record.isRecording());
    EXPECT_TRUE(freeForOthers(display, chord(u"R"_s, true, true, true))) << "let go while capturing";

    pressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(record.isRecording());
    const HotKeyCombo ctrlAltK = *HotKeyCombo::fromKeyPress(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(HotKeyCombo::stored(RecordingPrefs::Keys::recordHotKey, HotKeyCombo::defaultRecord), ctrlAltK);
    EXPECT_EQ(keyText(u"record"_s), ShortcutRecorder::comboText(ctrlAltK));
    EXPECT_FALSE(freeForOthers(display, chord(u"K"_s, true, true))) << "taken for the whole desktop";
    EXPECT_TRUE(freeForOthers(display, chord(u"R"_s, true, true, true))) << "the old one given back";
    EXPECT_FALSE(freeForOthers(display, chord(u"M"_s, true, true, true))) << "the others held again";

    // Refused: held by another program, or the record key's own.
    HotKeyGrabber otherProgram(display);
    const auto held = otherProgram.grab(chord(u"J"_s, true, true), [] {});
    struct Refusal {
        const char* what;
        Qt::Key key;
    };
    for (const Refusal& r : {Refusal{"another program's", Qt::Key_J}, Refusal{"the record key's", Qt::Key_K}}) {
        click(u"general.markKey.key"_s);
        ASSERT_TRUE(mark.isRecording()) << r.what;
        pressKey(r.key, Qt::ControlModifier | Qt::AltModifier);
        const HotKeyCombo refused = *HotKeyCombo::fromKeyPress(r.key, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(message(u"mark"_s), ShortcutRecorder::comboText(refused) +
                                          u" 无法使用（可能被系统、别的软件或另一个快捷键占用），换一个吧"_s)
            << r.what;
        EXPECT_FALSE(mark.isRecording());
        EXPECT_EQ(model.hotKey(AppModel::HotKeyRole::mark), HotKeyCombo::defaultMark) << r.what;
        EXPECT_FALSE(settings.contains(RecordingPrefs::Keys::markHotKey)) << r.what;
        EXPECT_FALSE(freeForOthers(display, chord(u"M"_s, true, true, true))) << r.what;
    }

    // Esc, a second click and leaving the page end a capture with the keys as they were.
    for (const char* how : {"Esc", "click", "another page"}) {
        click(u"general.markKey.key"_s);
        ASSERT_TRUE(mark.isRecording()) << how;
        EXPECT_TRUE(freeForOthers(display, chord(u"M"_s, true, true, true))) << how;
        if (how == std::string_view("Esc"))
            pressKey(Qt::Key_Escape);
        else if (how == std::string_view("click"))
            click(u"general.markKey.key"_s);
        else
            settings.set(SettingsPane::pageKey, u"recording"_s);
        EXPECT_TRUE(waitFor([&] { return !freeForOthers(display, chord(u"M"_s, true, true, true)); })) << how;
        if (how != std::string_view("another page")) {
            EXPECT_FALSE(mark.isRecording()) << how;
        }
    }
    settings.set(SettingsPane::pageKey, u"general"_s);
    ASSERT_TRUE(await(u"settings.general"_s));
    general = pageModel<GeneralPage>();
    ShortcutRecorder& markAgain = general->recorder(int(AppModel::HotKeyRole::mark));

    // From the keyboard: Return starts it.
    await(u"general.markKey.key"_s)->forceActiveFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(markAgain.isRecording());
    pressKey(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.hotKey(AppModel::HotKeyRole::mark),
              *HotKeyCombo::fromKeyPress(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(freeForOthers(display, chord(u"F5"_s, true, false, false, true)));

    EXPECT_TRUE(await(u"general.recordKey.default"_s)->isEnabled());
    EXPECT_FALSE(await(u"general.pauseKey.default"_s)->isEnabled());
    click(u"general.recordKey.default"_s);
    EXPECT_EQ(model.hotKey(AppModel::HotKeyRole::record), HotKeyCombo::defaultRecord);
    EXPECT_TRUE(freeForOthers(display, chord(u"K"_s, true, true)));
    EXPECT_FALSE(freeForOthers(display, chord(u"R"_s, true, true, true)));

    // The app again: the stored keys shown, and taken once it registers them.
    restart();
    EXPECT_TRUE(freeForOthers(display, chord(u"F5"_s, true, false, false, true)));
    AppModel again(library, appServices());
    again.registerHotKeys();
    ASSERT_TRUE(openPage(u"general"_s, with(again)));
    EXPECT_EQ(keyText(u"mark"_s), ShortcutRecorder::comboText(*HotKeyCombo::fromKeyPress(
                                      Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_EQ(keyText(u"record"_s), ShortcutRecorder::comboText(HotKeyCombo::defaultRecord));
    EXPECT_FALSE(freeForOthers(display, chord(u"F5"_s, true, false, false, true)));
    close();
    again.unregisterHotKeys();
}

// While a hot key is captured every key is the capture's, the window's own shortcuts
// (Ctrl+N, Ctrl+K, Ctrl+,) included; a refusal because another hot key holds the
// combination goes once that one lets it go, and stays inside the card meanwhile.
TEST_F(SettingsPagesTest, ACaptureTakesEveryKeyAndARefusalGoesWithItsConflict)
{
    ASSERT_TRUE(openPage(u"general"_s));
    auto* general = pageModel<GeneralPage>();
    ASSERT_TRUE(general);
    ShortcutRecorder& record = general->recorder(int(AppModel::HotKeyRole::record));
    ShortcutRecorder& mark = general->recorder(int(AppModel::HotKeyRole::mark));
    // The main window's shortcuts, in this window.
    QQmlComponent shortcuts(&engine_);
    shortcuts.setData("import QtQuick\nItem { id: keys; property int hits: 0\n"
                      "Shortcut { sequence: \"Ctrl+N\"; onActivated: keys.hits++ }\n"
                      "Shortcut { sequence: \"Ctrl+K\"; onActivated: keys.hits++ }\n"
                      "Shortcut { sequence: \"Ctrl+,\"; onActivated: keys.hits++ } }",
                      QUrl());
    std::unique_ptr<QQuickItem> windowKeys(qobject_cast<QQuickItem*>(shortcuts.beginCreate(engine_.rootContext())));
    ASSERT_TRUE(windowKeys) << shortcuts.errorString().toStdString();
    windowKeys->setParentItem(window_->contentItem());  // in the window before its shortcuts take hold
    shortcuts.completeCreate();
    pressKey(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(windowKeys->property("hits").toInt(), 1) << "the window's shortcuts work outside a capture";

    const struct {
        Qt::Key key;
        bool taken;  // becomes the hot key (Ctrl with one of the named keys), else the hint
    } presses[] = {{Qt::Key_Comma, false}, {Qt::Key_N, true}, {Qt::Key_K, true}};
    for (const auto& p : presses) {
        if (!record.isRecording())
            click(u"general.recordKey.key"_s);
        ASSERT_TRUE(record.isRecording());
        pressKey(p.key, Qt::ControlModifier);
        EXPECT_EQ(windowKeys->property("hits").toInt(), 1) << QKeySequence(p.key).toString().toStdString();
        EXPECT_EQ(record.isRecording(), !p.taken);
        if (p.taken)
            EXPECT_EQ(model.hotKey(AppModel::HotKeyRole::record), *HotKeyCombo::fromKeyPress(p.key, Qt::ControlModifier));
        else
            EXPECT_TRUE(record.message().startsWith(u"需要同时按住"_s)) << record.message().toStdString();
        EXPECT_TRUE(await(u"settings.general"_s)) << "still on this page";
    }

    // The mark key asks for the record key's combination: refused, the refusal inside the card.
    click(u"general.markKey.key"_s);
    pressKey(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(mark.message().isEmpty());
    QQuickItem* restore = await(u"general.markKey.default"_s);
    QQuickItem* page = await(u"settings.general"_s);
    ASSERT_TRUE(restore && page && item(u"general.markKey.message"_s));
    EXPECT_LE(restore->mapToItem(page, QPointF(restore->width(), 0)).x(), page->width()) << "恢复默认 stays in the card";
    click(u"general.recordKey.default"_s);
    EXPECT_EQ(model.hotKey(AppModel::HotKeyRole::record), HotKeyCombo::defaultRecord);
    EXPECT_EQ(mark.message(), QString()) << "the conflict is gone, and the refusal with it";
    EXPECT_FALSE(item(u"general.markKey.message"_s));
}

// The meeting section asks the display whether other windows' titles can be read: a
// display that takes the connection and never answers holds up neither the page nor
// anything else of the main thread; its answer comes when it comes.
TEST_F(SettingsPagesTest, TheRecordingPageComesUpWhileTheDisplayDoesNotAnswer)
{
    QTcpServer silent;
    int number = 0;
    for (int n = 40; n < 100 && !silent.isListening(); ++n)
        if (silent.listen(QHostAddress::LocalHost, quint16(6000 + n)))
            number = n;
    ASSERT_TRUE(silent.isListening());
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    // The offscreen platform opens its own display for OpenGL the first time a view wants it:
    // that one is the test's, made before the silent display stands in.
    {
        QOpenGLContext gl;
        gl.create();
    }
    ScopedEnv display("DISPLAY", "127.0.0.1:" + QByteArray::number(number));
    ASSERT_TRUE(openPage(u"recording"_s));
    ASSERT_TRUE(await(u"settings.meeting"_s));
    EXPECT_TRUE(waitFor([&] { return !held.empty(); })) << "the section asks the display";
    auto* page = pageModel<RecordingPage>();
    ASSERT_TRUE(page);
    const QString notFound = u"要发现浏览器里的会议，需要能读到别的窗口的标题：在 X11 桌面会话里才行。"_s;
    EXPECT_FALSE(page->meeting().footer().contains(notFound)) << "nothing said before the display answered";
    held.clear();  // the display goes: the answer is no
    silent.close();
    EXPECT_TRUE(waitFor([&] { return page->meeting().footer().contains(notFound); }));
}

// GNOME on Wayland: the three keys go into GNOME's own custom shortcuts, each running Orlatch
// with its action's link, and follow a key changed here; GNOME's store is a keyfile in the home.
TEST_F(SettingsPagesTest, OnGnomesWaylandTheKeysGoIntoGnomesOwnShortcuts)
{
    GnomeShortcuts::useKeyfile(home.path(u".config/glib-2.0/settings/keyfile"_s));
    ORLATCH_NEED(GnomeShortcuts::available(), "GNOME's media-keys schema (gnome-settings-daemon-common)");
    {
        const ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
        const ScopedEnv gnome("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        EXPECT_TRUE(GnomeKeysSection::offeredHere(model));
        const ScopedEnv kde("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_FALSE(GnomeKeysSection::offeredHere(model));
    }
    EXPECT_FALSE(GnomeKeysSection::offeredHere(model)) << "X11: the keys are Orlatch's own";

    GnomeKeysSection section(model, true);
    EXPECT_FALSE(section.added());
    EXPECT_EQ(section.actionLabel(), u"加到 GNOME 快捷键"_s);
    section.toggle();
    EXPECT_TRUE(section.added());
    EXPECT_EQ(section.message(), u"已加到 GNOME 设置 › 键盘 › 自定义快捷键：开始或停止录制 Ctrl+Alt+Super+R，在录音里标记重点 "
                                 u"Ctrl+Alt+Super+M，暂停或继续录制 Ctrl+Alt+Super+P。在那里也能改或删。"_s);
    auto entries = GnomeShortcuts::ours();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].binding, u"<Control><Alt><Super>r"_s);
    EXPECT_EQ(entries[0].name, u"Orlatch: 开始或停止录制"_s);
    // GNOME runs this program with the action's own link, which the running app takes (its
    // parser quotes as the shell does: the shell reads the words back).
    QProcess words;
    words.start(u"/bin/sh"_s, {u"-c"_s, u"printf '%s\\n' "_s + entries[2].command});
    ASSERT_TRUE(words.waitForFinished(10'000));
    const QStringList command = QString::fromUtf8(words.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(command.size(), 2);
    EXPECT_EQ(command[0], QCoreApplication::applicationFilePath());
    EXPECT_EQ(HotKeyLink::role(command[1]), std::optional(u"pause"_s));

    ASSERT_TRUE(model.setHotKey(HotKeyCombo{1, HotKeyCombo::control | HotKeyCombo::option}, AppModel::HotKeyRole::mark));
    entries = GnomeShortcuts::ours();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].binding, u"<Control><Alt>s"_s);

    // Opened again later: it finds its entries.
    GnomeKeysSection later(model, true);
    EXPECT_TRUE(later.added());
    later.toggle();
    EXPECT_TRUE(GnomeShortcuts::ours().empty());
    EXPECT_EQ(later.message(), u"已从 GNOME 的自定义快捷键里删掉 Orlatch 的键。"_s);
    EXPECT_EQ(later.actionLabel(), u"加到 GNOME 快捷键"_s);
}

// On Wayland the meeting finder keeps to the apps that take sound input, and says browsers need X11.
TEST_F(SettingsPagesTest, OnWaylandTheMeetingsFooterSaysBrowserMeetingsNeedX11)
{
    const ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
    ASSERT_TRUE(openPage(u"recording"_s));
    auto* recording = pageModel<RecordingPage>();
    ASSERT_TRUE(recording);
    EXPECT_TRUE(recording->meeting().footer().endsWith(
        u"Wayland 桌面不让别的程序读窗口标题，所以浏览器里的会议只在 X11（Xorg）会话里能发现；Zoom、Teams 这些 App 照样能发现。"_s))
        << recording->meeting().footer().toStdString();
}

TEST_F(SettingsPagesTest, TheRecordingPagesSwitchesAndPickersAreStored)
{
    settings.set(RecordingPrefs::Keys::autoStopMinutes, qint64(7));  // set elsewhere: no entry marked, kept
    ASSERT_TRUE(openPage(u"recording"_s));
    auto* recording = pageModel<RecordingPage>();
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->autoStops().currentIndex(), -1);
    EXPECT_EQ(settings.integerValue(RecordingPrefs::Keys::autoStopMinutes, 0), 7);

    struct Switch {
        QString name;
        QString key;
        bool initially;
    };
    const Switch switches[] = {
        {u"recording.autoSummarize"_s, RecordingPrefs::Keys::autoSummarize, true},
        {u"recording.autoClean"_s, RecordingPrefs::Keys::autoClean, true},
        {u"recording.findSpeakers"_s, RecordingPrefs::Keys::findSpeakers, true},
        {u"meeting.stopAtEnd"_s, RecordingPrefs::Keys::stopWhenMeetingEnds, true},
        {u"voices.on"_s, RecordingPrefs::Keys::recognizeVoices, true},
    };
    for (const Switch& s : switches) {
        EXPECT_EQ(checked(s.name), s.initially) << s.name.toStdString();
        click(s.name);
        EXPECT_TRUE(waitFor([&] { return settings.contains(s.key) && settings.boolValue(s.key, s.initially) == !s.initially; }))
            << s.name.toStdString();
    }
    pick(u"recording.autoStop"_s, u"15"_s);
    pick(u"recording.summaryLanguage"_s, u"english"_s);
    pick(u"meeting.action"_s, u"off"_s);
    EXPECT_EQ(settings.integerValue(RecordingPrefs::Keys::autoStopMinutes, 0), 15);
    EXPECT_EQ(settings.string(RecordingPrefs::Keys::summaryLanguage), u"english"_s);
    EXPECT_EQ(settings.string(RecordingPrefs::Keys::meetingAction), u"off"_s);

    click(u"recording.openLibrary"_s);
    EXPECT_EQ(desktop->opened, QStringList{library.root()});

    restart();
    ASSERT_TRUE(openPage(u"recording"_s));
    for (const Switch& s : switches)
        EXPECT_EQ(checked(s.name), !s.initially) << s.name.toStdString();
    recording = pageModel<RecordingPage>();
    EXPECT_EQ(recording->autoStops().currentLabel(), u"15 分钟后"_s);
    EXPECT_EQ(recording->summaryLanguages().currentIndex(),
              int(std::find_if(OutputLanguages::allCases.begin(), OutputLanguages::allCases.end(),
                               [](OutputLanguage l) { return OutputLanguages::rawValue(l) == u"english"_s; }) -
                  OutputLanguages::allCases.begin()));
}

TEST_F(SettingsPagesTest, SpeechLanguagesWithAModelComeFirstAndAMissingOneIsInstalledOnRequest)
{
    const QString systemModel = u"/usr/share/pocketsphinx/model/en-us"_s;
    ORLATCH_NEED(QFileInfo(systemModel + u"/en-us/mdef"_s).isFile(), "pocketsphinx-en-us, the model to install from");
    const QString root = home.path(u"speech-models"_s);
    QDir().mkpath(root);
    auto engine = makeSpeechEngine({.modelRoot = root, .reservations = {}});
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection served = bus.connect(u"packagekit"_s);
    PackageKitStandIn packageKit;
    packageKit.install = [&](const QStringList&) { QFile::link(systemModel, root + u"/en-us"_s); };
    ASSERT_TRUE(served.registerObject(u"/org/freedesktop/PackageKit"_s, &packageKit, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(served.registerService(PackageInstaller::service));
    const QDBusConnection client = bus.connect(u"app"_s);
    bool packageKitThere = true;
    SettingsServices s = with(model);
    s.speech = engine.get();
    s.packagesInstallable = [&] { return packageKitThere && PackageInstaller::isAvailable(client); };
    s.installPackages = [client](const QStringList& packages) { PackageInstaller::installWaiting(packages, client); };
    RecordingPrefs::setLocale(u"zh-CN"_s);
    ASSERT_TRUE(openPage(u"recording"_s, s));
    auto* recording = pageModel<RecordingPage>();
    ASSERT_TRUE(recording);
    const auto settled = [&] { return waitFor([&] { return !recording->isChecking(); }, 20'000); };
    ASSERT_TRUE(settled());
    const auto firstRows = [&](int n) {
        QStringList rows;
        for (const OptionList::Entry& e : recording->locales().entries())
            if (rows.size() < n)
                rows.append(e.note ? u"— "_s + e.label : e.value);
        return rows;
    };
    EXPECT_EQ(firstRows(2), (QStringList{u"— 以下语言在这台电脑上还没有识别模型"_s, u"en-US"_s})) << "none installed here";
    EXPECT_EQ(recording->modelState(), u"unavailable"_s) << "nothing transcribes Chinese here";
    EXPECT_TRUE(text(u"recording.modelText"_s).contains(u"录下的声音会先保存好"_s));

    // Picked without its model: offered, installed through PackageKit, then listed first.
    pick(u"recording.locale"_s, u"en-US"_s);
    EXPECT_EQ(RecordingPrefs::locale(), u"en-US"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(recording->modelState(), u"installable"_s);
    click(u"recording.installModel"_s);
    ASSERT_TRUE(waitFor([&] { return recording->modelState() == u"installed"_s && !recording->isChecking(); }, 30'000));
    EXPECT_EQ(packageKit.asked, QList<QStringList>{{u"pocketsphinx-en-us"_s}});
    EXPECT_TRUE(text(u"recording.modelText"_s).endsWith(u"」的识别模型装好了。"_s));
    EXPECT_EQ(firstRows(2), (QStringList{u"en-US"_s, u"— 以下语言在这台电脑上还没有识别模型"_s}));
    EXPECT_FALSE(item(u"recording.installModel"_s));

    // Gone again, and no PackageKit: the apt command to copy, re-read when the app is back.
    QFile::remove(root + u"/en-us"_s);
    packageKitThere = false;
    appActivated();
    ASSERT_TRUE(waitFor([&] { return recording->modelState() == u"manual"_s; }));
    EXPECT_EQ(text(u"recording.installCommand"_s), u"sudo apt install pocketsphinx-en-us"_s);
    click(u"recording.copyCommand"_s);
    EXPECT_EQ(copiedTexts, QStringList{u"sudo apt install pocketsphinx-en-us"_s});

    // PackageKit there, the user declines: the command again, with what happened.
    packageKitThere = true;
    packageKit.declines = true;
    appActivated();
    ASSERT_TRUE(waitFor([&] { return recording->modelState() == u"installable"_s; }));
    click(u"recording.installModel"_s);
    ASSERT_TRUE(waitFor([&] { return recording->modelState() == u"manual"_s; }, 30'000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(recording->modelState(), u"manual"_s) << "the failure stays once the models are looked at again";
    EXPECT_TRUE(text(u"recording.modelText"_s).startsWith(u"没能装上"_s));
    EXPECT_TRUE(await(u"recording.installCommand"_s));
}

TEST_F(SettingsPagesTest, TheNotesFolderIsChosenAndFilledWithEarlierRecordingsOnRequest)
{
    for (const QString& title : {u"周会"_s, u"讲座"_s}) {
        SessionMeta meta = library.create(RecordingKind::online, u"zh-CN"_s, QDateTime::currentDateTimeUtc().addDays(-1));
        meta.title = title;
        meta.state = SessionMeta::State::ready;
        meta.duration = 60;
        library.save(meta);
        library.saveTranscript({{0, 5, title + u"的文字。"_s}}, meta.id);
    }
    model.reloadSessions();
    const QString folder = home.path(u"Documents/Notes"_s);
    QDir().mkpath(folder);
    ASSERT_TRUE(openPage(u"recording"_s));
    auto* recording = pageModel<RecordingPage>();
    NotesFolderSection& notes = recording->notesFolder();
    QObject* dialog = page_->findChild<QObject*>(u"notes.folderDialog"_s);
    ASSERT_TRUE(dialog);
    const auto choose = [&](const QString& path) {
        click(notes.hasFolder() ? u"notes.change"_s : u"notes.choose"_s);
        EXPECT_TRUE(waitFor([&] { return dialog->property("visible").toBool(); }, 30'000));
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(dialog, "accept");
        EXPECT_TRUE(waitFor([&] { return !notes.checking(); }));
    };

    // Not usable, or not remembered: said, and the choice stays as it was.
    writeFile(home.path(u"Documents/a file"_s), "x");
    const QString settingsFile = settings.path();
    struct Refused {
        const char* what;
        QString path;
        std::function<void()> before;
        QString says;
    };
    const Refused refused[] = {
        {"a file", home.path(u"Documents/a file"_s), [] {}, u"「a file」不是一个文件夹，笔记文件夹没有改。"_s},
        {"settings not writable", folder,
         [&] {
             QFile::rename(settingsFile, settingsFile + u".kept"_s);
             writeFile(settingsFile + u"/inside"_s, "a folder where the settings file belongs");
         },
         u"没能记住「Notes」：设置文件写不进去，笔记文件夹没有改。"_s},
    };
    for (const Refused& r : refused) {
        r.before();
        choose(r.path);
        EXPECT_EQ(text(u"notes.error"_s), r.says) << r.what;
        EXPECT_FALSE(RecordingPrefs::notesFolder()) << r.what;
        EXPECT_FALSE(RecordingPrefs::notesSince()) << r.what;
    }
    QDir(settingsFile).removeRecursively();
    QFile::rename(settingsFile + u".kept"_s, settingsFile);

    choose(folder);
    EXPECT_FALSE(item(u"notes.error"_s));
    EXPECT_EQ(RecordingPrefs::notesFolder(), folder);
    EXPECT_EQ(text(u"notes.folderName"_s), u"Notes"_s);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "earlier recordings only on request";
    EXPECT_EQ(notes.earlierCount(), 2);
    click(u"notes.copyEarlier"_s);
    EXPECT_TRUE(waitFor([&] { return QDir(folder).entryList({u"*.md"_s}, QDir::Files).size() == 2; }));
    EXPECT_TRUE(waitFor([&] { return !item(u"notes.earlierRow"_s); }));
    const QStringList written = QDir(folder).entryList({u"*.md"_s}, QDir::Files);
    EXPECT_TRUE(readFile(folder + u'/' + written.value(0)).contains("的文字。"));
    click(u"notes.open"_s);
    EXPECT_EQ(desktop->opened.last(), folder);

    restart();
    ASSERT_TRUE(openPage(u"recording"_s));
    EXPECT_EQ(text(u"notes.folderName"_s), u"Notes"_s);
    click(u"notes.stop"_s);
    EXPECT_FALSE(RecordingPrefs::notesFolder());
    EXPECT_TRUE(await(u"notes.choose"_s));
    EXPECT_EQ(QDir(folder).entryList({u"*.md"_s}, QDir::Files).size(), 2) << "stopping keeps the notes";
}

TEST_F(SettingsPagesTest, ForgettingAVoiceOrAllAsksFirstAndLosesNothingUnread)
{
    const auto profile = [](const QString& name, qint64 samples) {
        return VoiceProfile{QUuid::createUuid(), name, {0.6f, 0.8f}, samples, QDateTime::currentDateTimeUtc()};
    };
    const std::vector<VoiceProfile> book = {profile(u"王老师"_s, 3), profile(u"Anna"_s, 1), profile(u"李雷"_s, 2)};
    const QString file = VoiceBook::fileURL();
    VoiceBook::save(book, file);
    // A profile this version cannot read stays in the file, beside the ones it can.
    QJsonArray entries = QJsonDocument::fromJson(readFile(file)).array();
    entries.append(QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}, {u"name"_s, u"未来"_s}});
    const QByteArray onDisk = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    writeFile(file, onDisk);
    AppModel withVoices(library, appServices());
    ASSERT_EQ(withVoices.voiceBook().size(), 3u);
    ASSERT_TRUE(openPage(u"recording"_s, with(withVoices)));
    KnownVoicesSection& voices = pageModel<RecordingPage>()->voices();
    QQuickItem* first = await(u"voices.row.0"_s);
    ASSERT_TRUE(first);
    const auto idOf = [&](const QString& name) {
        for (const VoiceProfile& p : withVoices.voiceBook())
            if (p.name == name)
                return p.id;
        return QUuid();
    };

    // One: asked first; "取消" keeps it.
    click(u"voices.forget.0"_s);
    ASSERT_TRUE(awaitPopup(u"voices.confirm"_s));
    const QString asked = voices.questionTitle();
    EXPECT_TRUE(asked.startsWith(u"忘掉「"_s)) << asked.toStdString();
    answerDialog(u"voices.confirm"_s, 1);
    EXPECT_EQ(withVoices.voiceBook().size(), 3u);
    click(u"voices.forget.0"_s);
    answerDialog(u"voices.confirm"_s, 0);
    ASSERT_EQ(withVoices.voiceBook().size(), 2u);
    const QString forgotten = asked.mid(3, asked.indexOf(u'」') - 3);
    EXPECT_TRUE(idOf(forgotten).isNull()) << forgotten.toStdString();
    const std::vector<VoiceProfile> saved = VoiceBook::load(file);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_TRUE(std::none_of(saved.begin(), saved.end(), [&](const VoiceProfile& p) { return p.name == forgotten; }));
    EXPECT_EQ(readFile(QFileInfo(file).absolutePath() + u"/voices-unreadable.json"_s), onDisk)
        << "what this version could not read is kept";

    // All: asked with the count.
    click(u"voices.forgetAll"_s);
    ASSERT_TRUE(awaitPopup(u"voices.confirm"_s));
    EXPECT_EQ(text(u"confirm.title"_s), u"忘掉全部 2 个声音？"_s);
    answerDialog(u"voices.confirm"_s, 0);
    EXPECT_TRUE(withVoices.voiceBook().empty());
    EXPECT_TRUE(VoiceBook::load(file).empty());
    EXPECT_FALSE(item(u"voices.row.0"_s));

    restart();
    AppModel again(library, appServices());
    EXPECT_TRUE(again.voiceBook().empty());
}

TEST_F(SettingsPagesTest, TemplatesAreWrittenToTheirFileAndAFailedSaveKeepsWhatWasTyped)
{
    const QString file = TemplateStore::fileURL();
    ASSERT_TRUE(openPage(u"templates"_s));
    auto* section = pageModel<TemplatesSection>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(waitFor([&] { return section->loaded(); }));
    const auto save = [&] {
        click(u"templateEditor.save"_s);
        return waitFor([&] { return !section->isBusy() && !popup(u"templateEditor"_s); });
    };

    click(u"templates.new"_s);
    click(u"templates.newBlank"_s);
    ASSERT_TRUE(awaitPopup(u"templateEditor"_s));
    type(u"templateEditor.name"_s, u"周报"_s);
    type(u"templateEditor.instruction"_s, u"写本周做了什么、下周做什么。"_s);
    // Escape, also from a text field, closes the sheet; with something written it asks first.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(awaitPopup(u"templateEditor.discard"_s));
    EXPECT_TRUE(popup(u"templateEditor"_s));
    pressKey(Qt::Key_Return);  // "继续编辑", the question's first answer
    EXPECT_TRUE(waitFor([&] { return !popup(u"templateEditor.discard"_s); }));
    EXPECT_EQ(text(u"templateEditor.name"_s), u"周报"_s) << "what was typed stays";
    ASSERT_TRUE(save());
    click(u"templates.new"_s);
    click(u"templates.copy.0"_s);
    ASSERT_TRUE(awaitPopup(u"templateEditor"_s));
    EXPECT_EQ(text(u"templateEditor.name"_s), SummaryTemplate::builtIns()[0].displayName() + u"（我的）"_s);
    ASSERT_TRUE(save());
    std::vector<SummaryTemplate> stored = TemplateStore::load(file);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, u"周报"_s);
    EXPECT_EQ(stored[0].instruction, u"写本周做了什么、下周做什么。"_s);
    EXPECT_EQ(stored[1].instruction, SummaryTemplate::builtIns()[0].instructionFor(false));

    click(u"templates.edit.0"_s);
    ASSERT_TRUE(awaitPopup(u"templateEditor"_s));
    pressKey(Qt::Key_Escape);  // nothing changed: it closes at once
    EXPECT_TRUE(waitFor([&] { return !popup(u"templateEditor"_s); }));
    click(u"templates.edit.0"_s);
    type(u"templateEditor.name"_s, u"周报（组内）"_s);
    ASSERT_TRUE(save());
    EXPECT_EQ(TemplateStore::load(file)[0].name, u"周报（组内）"_s);
    // Deleting asks first: 取消 keeps it, 删除 removes it.
    const QString copyName = section->list()[1].name;
    for (const int answer : {1, 0}) {
        click(u"templates.delete.1"_s);
        ASSERT_TRUE(awaitPopup(u"templates.confirmRemove"_s));
        EXPECT_EQ(section->removeTitle(), u"删除模板「\u2068%1\u2069」？"_s.arg(copyName));
        click(u"confirm.button"_s + QString::number(answer));
        EXPECT_TRUE(waitFor([&] { return !popup(u"templates.confirmRemove"_s); }));
        if (answer == 1)
            EXPECT_EQ(TemplateStore::load(file).size(), 2u) << "取消 keeps it";
    }
    EXPECT_TRUE(waitFor([&] { return TemplateStore::load(file).size() == 1 && !item(u"templates.row.1"_s); }));

    // The file cannot be written: the editor stays, with the text and why.
    QFile::remove(file);
    writeFile(file + u"/inside"_s, "a folder where the file belongs");
    click(u"templates.edit.0"_s);
    type(u"templateEditor.instruction"_s, u"只写结论。"_s);
    click(u"templateEditor.save"_s);
    EXPECT_TRUE(waitFor([&] { return !section->isBusy() && item(u"templateEditor.error"_s); }));
    EXPECT_TRUE(text(u"templateEditor.error"_s).startsWith(u"没能保存模板："_s));
    EXPECT_EQ(text(u"templateEditor.instruction"_s), u"只写结论。"_s);
    EXPECT_EQ(text(u"templateEditor.name"_s), u"周报（组内）"_s);
    click(u"templateEditor.cancel"_s);
    click(u"templates.delete.0"_s);
    ASSERT_TRUE(awaitPopup(u"templates.confirmRemove"_s));
    click(u"confirm.button0"_s);
    EXPECT_TRUE(waitFor([&] { return !section->isBusy() && item(u"templates.error"_s); }));
    EXPECT_TRUE(item(u"templates.row.0"_s)) << "not deleted";
    QDir(file).removeRecursively();

    TemplateStore::save({{u"custom-00000001"_s, u"站会"_s, u"三句话。"_s}}, file);
    restart();
    ASSERT_TRUE(openPage(u"templates"_s));
    section = pageModel<TemplatesSection>();
    ASSERT_TRUE(waitFor([&] { return section->loaded(); }));
    ASSERT_EQ(section->list().size(), 1u);
    EXPECT_EQ(section->list()[0].name, u"站会"_s);
}

// Each sheet of the settings by Tab and Return alone, each Return acting once: a new
// template from the menu saved, one of two voices forgotten through its question,
// the licence notices opened and put away.
TEST_F(SettingsPagesTest, EachSheetIsWalkedByReturnAndActsOncePerPress)
{
    const auto press = [&](const QString& name) {
        QQuickItem* at = await(name);
        ASSERT_TRUE(at);
        at->forceActiveFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
    };
    const QString file = TemplateStore::fileURL();
    ASSERT_TRUE(openPage(u"templates"_s));
    auto* section = pageModel<TemplatesSection>();
    ASSERT_TRUE(section && waitFor([&] { return section->loaded(); }));
    press(u"templates.new"_s);
    ASSERT_TRUE(awaitPopup(u"templates.newMenu"_s));
    press(u"templates.newBlank"_s);
    ASSERT_TRUE(awaitPopup(u"templateEditor"_s));
    type(u"templateEditor.name"_s, u"周报"_s);
    type(u"templateEditor.instruction"_s, u"写本周做了什么。"_s);
    press(u"templateEditor.save"_s);
    ASSERT_TRUE(waitFor([&] { return !section->isBusy() && !popup(u"templateEditor"_s); }));
    EXPECT_EQ(TemplateStore::load(file).size(), 1u);

    const auto voice = [](const QString& name) {
        return VoiceProfile{QUuid::createUuid(), name, {0.6f, 0.8f}, 1, QDateTime::currentDateTimeUtc()};
    };
    VoiceBook::save({voice(u"王老师"_s), voice(u"Anna"_s)}, VoiceBook::fileURL());
    AppModel withVoices(library, appServices());
    ASSERT_TRUE(openPage(u"recording"_s, with(withVoices)));
    press(u"voices.forget.0"_s);
    ASSERT_TRUE(awaitPopup(u"voices.confirm"_s));
    press(u"confirm.button0"_s);
    ASSERT_TRUE(waitFor([&] { return !popup(u"voices.confirm"_s); }));
    EXPECT_EQ(withVoices.voiceBook().size(), 1u);

    ASSERT_TRUE(openPage(u"about"_s));
    press(u"about.notices"_s);
    ASSERT_TRUE(awaitPopup(u"notices"_s));
    press(u"notices.done"_s);
    EXPECT_TRUE(waitFor([&] { return !popup(u"notices"_s); }));
}

// Every settings page over canaries: AI services and their models, templates and
// known voices named with them; each page's popups opened, and the sheets that
// show one of them (a service's form, a template's editor, a voice's question).
TEST_F(SettingsPagesTest, EveryPageAndSheetDrawsTheNamesInItAsWritten)
{
    canaries::writeTemplates();
    canaries::writeVoices();
    store.setProfiles(canaries::profiles());
    store.select(store.profiles().front().id);
    AppModel withVoices(library, appServices());
    const QStringList names{canaries::markup, canaries::remoteImage};
    for (const QString& page : {u"ai"_s, u"templates"_s, u"recording"_s, u"general"_s, u"about"_s}) {
        SCOPED_TRACE(page.toStdString());
        ASSERT_TRUE(openPage(page, with(withVoices)));
        const bool named = page == u"ai"_s || page == u"templates"_s || page == u"recording"_s;
        canaries::expectCanariesPlain(*window_, page_.get(), requests_, named ? names : QStringList());
    }
    const struct {
        QString page, opens, sheet;
    } sheets[] = {
        {u"ai"_s, u"provider.row.1"_s, u"profileEditor"_s},
        {u"templates"_s, u"templates.edit.0"_s, u"templateEditor"_s},
        {u"recording"_s, u"voices.forget.1"_s, u"voices.confirm"_s},
    };
    for (const auto& c : sheets) {
        SCOPED_TRACE(c.sheet.toStdString());
        ASSERT_TRUE(openPage(c.page, with(withVoices)));
        click(c.opens);
        ASSERT_TRUE(waitFor([&] { return item(c.sheet) || popup(c.sheet); }));
        EXPECT_TRUE(waitFor([&] { return canaries::shows(*window_, canaries::remoteImage); }));
        EXPECT_TRUE(canaries::markupRead(*window_).isEmpty()) << canaries::markupRead(*window_).join(u'\n').toStdString();
    }
    EXPECT_TRUE(requests_.toCanaryHost().isEmpty());
}

TEST_F(SettingsPagesTest, TheAboutPageWritesToSupportExportsTheLogAndShowsTheNotices)
{
    QDir().mkpath(home.path(u"Documents"_s));
    ASSERT_TRUE(openPage(u"about"_s));
    EXPECT_EQ(text(u"about.version"_s), u"版本 "_s + AboutPage::versionText(AppRelease::version(), AppRelease::releaseDateText()));

    // A mail with the version and the system; with no mail program, the address is copied.
    click(u"about.contact"_s);
    ASSERT_EQ(mails.size(), 1);
    const QUrl mail = mails[0];
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    const QUrlQuery fields(mail);
    EXPECT_EQ(fields.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Orlatch "_s + AppVersion::current());
    EXPECT_TRUE(fields.queryItemValue(u"body"_s, QUrl::FullyDecoded).contains(MachineInfo::systemRelease()));
    mailTaken = false;
    click(u"about.contact"_s);
    EXPECT_EQ(copiedTexts, QStringList{UpdateSite::supportAddress()});

    // The log, with the keys and tokens it ever held masked, even those registered later.
    const QString key = u"sk-live-83f1c0ffee99d"_s;
    const QString token = u"ghp_0123456789abcdefABCDEF0123456789abcd"_s;
    const QString password = u"hunter2-Passw0rd!"_s;
    AppLog::info(u"request with key "_s + key + u" and Authorization: Bearer "_s + token);
    AppLog::info(u"proxy login "_s + password);
    AppLog::addSecret(password);
    QObject* dialog = page_->findChild<QObject*>(u"about.logDialog"_s);
    ASSERT_TRUE(dialog);
    // The dialog starts at the name it suggests, and the user keeps it.
    const QString saveTo = pageModel<AboutPage>()->suggestedLogFile().toLocalFile();
    EXPECT_EQ(saveTo, home.path(u"Documents/Orlatch log "_s + AboutPage::logFileDate() + u".txt"_s));
    const auto exportTo = [&](const QString& path) {
        click(u"about.exportLog"_s);
        EXPECT_TRUE(waitFor([&] { return dialog->property("visible").toBool(); }, 30'000));
        EXPECT_EQ(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(dialog, "accept");
        auto* about = pageModel<AboutPage>();
        EXPECT_TRUE(waitFor([&] { return about && !about->savingLog(); }));
    };
    exportTo(saveTo);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(saveTo); }));
    const QByteArray log = readFile(saveTo);
    EXPECT_TRUE(log.startsWith(AppLog::header().toUtf8())) << log.left(200).toStdString();
    EXPECT_TRUE(log.contains("proxy login ")) << "the lines are there";
    for (const QString& secret : {key, token, password})
        EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
    EXPECT_EQ(QFileInfo(saveTo).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(desktop->revealed, QStringList{saveTo});

    // Not written: said, and nothing revealed.
    QFile::remove(saveTo);
    writeFile(saveTo + u"/inside"_s, "a folder of that name");
    exportTo(saveTo);
    ASSERT_TRUE(awaitPopup(u"about.saveFailed"_s));
    EXPECT_EQ(text(u"confirm.title"_s), u"没能保存文件"_s);
    answerDialog(u"about.saveFailed"_s, 0);
    EXPECT_EQ(desktop->revealed.size(), 1);

    // The notices the build collected from the packages' copyright files.
    click(u"about.notices"_s);
    ASSERT_TRUE(awaitPopup(u"notices"_s));
    NoticesSheet* sheet = pane_->notices();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->loaded(); }));
    const QString notices = sheet->text();
    for (const QString& package : {u"(qt6-base "_s, u"(ffmpeg "_s, u"(pocketsphinx "_s, u"lid.176.ftz"_s})
        EXPECT_TRUE(notices.contains(package)) << package.toStdString();
    const QString qtNotice = QString::fromUtf8(readFile(u"/usr/share/doc/libqt6core6/copyright"_s)).trimmed();
    EXPECT_FALSE(qtNotice.isEmpty());
    EXPECT_TRUE(notices.contains(qtNotice)) << "word for word";
    QQuickItem* blocks = await(u"notices.text"_s);
    QQuickItem* first = nullptr;
    ASSERT_TRUE(waitFor([&] {
        QMetaObject::invokeMethod(blocks, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
        return first != nullptr;
    }, 30'000));
    EXPECT_TRUE(notices.startsWith(first->property("text").toString()));
    ASSERT_TRUE(first->property("textFormat").isValid());
    EXPECT_EQ(first->property("textFormat").toInt(), 0) << "plain text, nothing in it a link";
    // Return closes it, also with the keyboard in the read-only text.
    first->forceActiveFocus(Qt::MouseFocusReason);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !popup(u"notices"_s) && !pane_->notices(); }));
}

// Not run by itself: the look test runs it under its X server, at the two window
// sizes (pictures in the temporary folder's orlatch-settings-shots).
TEST_F(SettingsPagesTest, Shots)
{
    const QString folder = qEnvironmentVariable("ORLATCH_SETTINGS_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SettingsPageLook under an X server";
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;

    // A home with things in it: two voices, a notes folder, an earlier recording, a template.
    VoiceBook::save({{QUuid::createUuid(), english ? u"Anna"_s : u"王老师"_s, {0.6f, 0.8f}, 3, QDateTime::currentDateTimeUtc()},
                     {QUuid::createUuid(), english ? u"Ben"_s : u"李雷"_s, {0.8f, 0.6f}, 1, QDateTime::currentDateTimeUtc()}},
                    VoiceBook::fileURL());
    TemplateStore::save({{u"custom-00000001"_s, english ? u"Weekly report"_s : u"周报"_s,
                          english ? u"What was done this week, what comes next."_s : u"写本周做了什么、下周做什么。"_s},
                         {u"custom-00000002"_s, english ? u"Stand-up"_s : u"站会"_s, u"…"_s}},
                        TemplateStore::fileURL());
    SessionMeta earlier = library.create(RecordingKind::online, u"zh-CN"_s, QDateTime::currentDateTimeUtc().addDays(-2));
    earlier.state = SessionMeta::State::ready;
    library.save(earlier);
    QDir().mkpath(home.path(u"Documents/Notes"_s));
    RecordingPrefs::setNotesFolder(home.path(u"Documents/Notes"_s));
    RecordingPrefs::setNotesSince(QDateTime::currentDateTime());
    RecordingPrefs::setLocale(u"en-US"_s);
    AppModel shown(library, appServices());
    shown.services().desktop = desktop;
    // US English picked, its model not installed, and no PackageKit: the command to run.
    const QString modelRoot = home.path(u"speech-models"_s);
    QDir().mkpath(modelRoot);
    auto engine = makeSpeechEngine({.modelRoot = modelRoot, .reservations = {}});
    SettingsServices s = with(shown);
    s.speech = engine.get();
    s.packagesInstallable = [] { return false; };

    for (const QSize size : {QSize(860, 560), QSize(1280, 800)}) {
        const QString at = u"-"_s + QString::number(size.width()) + u"x"_s + QString::number(size.height());
        const auto shoot = [&](const QString& name, const QString& showing = {}) {
            if (!showing.isEmpty())
                if (QQuickItem* there = await(showing))
                    reveal(there, 24, true);
            QTest::qWait(300);  // a few frames: layout and fonts have settled
            const QImage image = window_->grabWindow();
            ASSERT_FALSE(image.isNull());
            ASSERT_TRUE(image.save(folder + u"/page-"_s + name + at + suffix));
        };
        ASSERT_TRUE(openPage(u"general"_s, s, size.height(), size.width()));
        shoot(u"general"_s);
        click(u"general.markKey.key"_s);
        pressKey(Qt::Key_K, Qt::ShiftModifier);
        shoot(u"general-capturing"_s);
        pressKey(Qt::Key_Escape);

        settings.set(SettingsPane::pageKey, u"recording"_s);
        auto* recording = pageModel<RecordingPage>();
        ASSERT_TRUE(recording);
        waitFor([&] { return !recording->isChecking(); });
        shoot(u"recording-top"_s);
        shoot(u"recording-meeting"_s, u"settings.meeting"_s);
        shoot(u"recording-voices"_s, u"settings.notesFolder"_s);
        click(u"recording.locale"_s);
        shoot(u"recording-languages"_s);
        pressKey(Qt::Key_Escape);

        settings.set(SettingsPane::pageKey, u"templates"_s);
        auto* templates = pageModel<TemplatesSection>();
        ASSERT_TRUE(templates);
        waitFor([&] { return templates->loaded(); });
        shoot(u"templates"_s);
        click(u"templates.edit.0"_s);
        ASSERT_TRUE(awaitPopup(u"templateEditor"_s));
        shoot(u"template-editor"_s);
        click(u"templateEditor.cancel"_s);

        settings.set(SettingsPane::pageKey, u"about"_s);
        ASSERT_TRUE(await(u"settings.about"_s));
        shoot(u"about"_s);
        click(u"about.notices"_s);
        ASSERT_TRUE(awaitPopup(u"notices"_s));
        waitFor([&] { return pane_->notices() && pane_->notices()->loaded(); });
        shoot(u"notices"_s);
        click(u"notices.done"_s);
        close();
    }
}

#include "SettingsPagesTest.moc"
