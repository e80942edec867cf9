/*
 * Keeps the state behind four permission rows and the speech model's row, and acts on the user's
 * clicks. The checks started by refresh answer one by one; each stores its finding in a member and
 * calls publish, which rebuilds the four rows from those members and emits changed. Refreshes come
 * at construction, when the application becomes active again and, for sound alone, when the server
 * reports device changes. Installs run as coroutines that test alive_ after waiting, before they
 * touch the list. The model follows its own path through model_, driven by checkModel,
 * chooseLocale and installModel.
 */
#include "ui/onboarding/PermissionList.h"

#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/desktop/PackageInstaller.h"
#include "platform/desktop/SoundSettings.h"
#include "platform/speech/SpeechEngine.h"
#include "services/RecordingPrefs.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "services/AppRelaunch.h"
#include "ui/onboarding/PermissionRows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using PermissionChecks::ScreenSession;

namespace {

const QString resumeKey = u"onboardResume"_s;

RecognizerOptions speechModule(const QString& locale)
{
    RecognizerOptions module;
    module.kind = SpeechLanguages::isDictation(locale) ? RecognizerKind::dictation : RecognizerKind::transcriber;
    // Stored locales may use an underscore where the engine is asked with a hyphen: zh_CN becomes
    // zh-CN.
    module.locale = QString(locale).replace(u'_', u'-');
    return module;
}

}  // namespace

PermissionServices PermissionServices::standard()
{
    // The members not set here are covered by the accessors below, which fall back to the standard
    // settings, the session bus and the live engine's assets.
    PermissionServices s;
    s.soundSettingsAvailable = [] { return SoundSettings::available(); };
    s.openSoundSettings = [] { SoundSettings::open(); };
    s.copyText = [](const QString& text) {
        if (QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr)
            clipboard->setText(text);
    };
    s.relaunch = [] { AppRelaunch::relaunch(); };
    return s;
}

PermissionList::PermissionList(PermissionServices services, bool inCard, QObject* parent)
    : QObject(parent), services_(std::move(services)), inCard_(inCard), rows_(new PermissionRows(this))
{
    const std::optional<QString> stored = settings().string(RecordingPrefs::Keys::locale);
    locale_ = stored ? *stored : RecordingPrefs::defaultLocale();
    // The user may have changed something in a terminal or in the sound settings, so coming back
    // to the application looks at everything again.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    // Devices come and go on the capture thread; each burst becomes one look on this one.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    soundWatch_ = SoundServer::shared().watch(
        [alive = std::weak_ptr<bool>(alive_), pending, self = this](SoundServer::Change change, quint32, bool) {
            // Streams starting or stopping do not change the devices. For the rest, exchange lets
            // the first change through and drops the others until the queued look runs: three
            // quick changes give one question.
            if (change == SoundServer::Change::streams || pending->exchange(true))
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, pending, self] {
                    // Cleared before asking, so a device change that arrives during the question
                    // queues another look instead of being lost.
                    pending->store(false);
                    // The raw self pointer may be used only after this test, which runs on the
                    // application's thread.
                    if (!alive.lock())
                        return;
                    PermissionChecks::askSound(self, [self](PermissionChecks::SoundFindings found) {
                        self->sound_ = found;
                        self->publish();
                    });
                },
                Qt::QueuedConnection);
        });
    // Shows the rows in their checking state before the first answers arrive.
    publish();
    refresh();
}

PermissionList::~PermissionList()
{
    // Ends the watch first; a look already queued then finds the token expired and returns without
    // touching the list.
    SoundServer::shared().unwatch(soundWatch_);
    alive_.reset();
}

QObject* PermissionList::rowsObject() const { return rows_; }

Settings& PermissionList::settings() const { return services_.settings ? *services_.settings : Settings::standard(); }

QDBusConnection PermissionList::bus() const { return services_.bus ? *services_.bus : QDBusConnection::sessionBus(); }

SpeechAssetInventory& PermissionList::speech() const
{
    return services_.speech ? *services_.speech : LiveTranscriber::engine().assets();
}

bool PermissionList::soundSettings() const
{
    // Decides both whether the rows offer the sound settings and whether act opens them, so that
    // no row promises an action that does nothing.
    return services_.soundSettingsAvailable && services_.soundSettingsAvailable() && services_.openSoundSettings;
}

void PermissionList::refresh()
{
    // Earlier findings stay in place until their new answers come, so a refresh does not throw the
    // rows back to checking.
    PermissionChecks::askScreen(bus(), this, [this](ScreenSession session) {
        screen_ = session;
        publish();
    });
    PermissionChecks::askSound(this, [this](PermissionChecks::SoundFindings found) {
        sound_ = found;
        publish();
    });
    askNotifications();
    checkModel();
}

void PermissionList::askNotifications()
{
    PermissionChecks::askNotifications(bus(), this, [this](std::optional<QString> server) {
        // notify_ has two layers: the outer one is empty until the question is answered, the inner
        // one is empty when no server was found. Assigning an empty server therefore still fills
        // the outer layer.
        notify_ = server;
        // With no server found the command stays, so the user can still copy it after a failed
        // install.
        if (server)
            notifyCommand_.clear();
        publish();
    });
}

void PermissionList::checkModel()
{
    // Only a row still looking, or one that failed, learns what is installed now;
    // a running install and a picked language keep their own state.
    if (model_ == ModelState::installing)
        return;
    const RecognizerOptions module = speechModule(locale_);
    switch (speech().status(module)) {
    case SpeechAssetInventory::Status::installed:
        model_ = ModelState::ready;
        modelCommand_.clear();
        break;
    case SpeechAssetInventory::Status::unsupported:
        model_ = ModelState::unsupported;
        modelCommand_.clear();
        break;
    case SpeechAssetInventory::Status::supported:
        // A failed install stays failed while the model is merely available, which keeps its
        // reason and command on screen. Once the model is found, the case above makes it ready.
        if (model_ != ModelState::failed)
            model_ = ModelState::missing;
        break;
    }
    publish();
}

bool PermissionList::relaunchHint() const
{
    // True only after the user has clicked the screen row in a session that cannot record the
    // whole screen or go through the portal.
    return askedScreen_ && screen_ && *screen_ != ScreenSession::x11 && *screen_ != ScreenSession::portal;
}

void PermissionList::publish()
{
    QList<PermissionRows::Row> rows;

    PermissionRows::Row screen;
    screen.key = u"screen"_s;
    screen.symbol = u"display"_s;
    screen.title = tr("屏幕录制");
    screen.divider = !inCard_;
    screen.control = u"switch"_s;
    // An empty screen_ equals none of the session values, so until the answer comes the row is
    // checking, not granted, and keeps its general text.
    screen.checking = !screen_;
    screen.granted = screen_ == ScreenSession::x11 || screen_ == ScreenSession::portal;
    screen.detail = tr("录屏、截幻灯片时需要");
    if (screen_ == ScreenSession::portal)
        screen.detail = tr("开始录屏时桌面会问你录哪块屏幕或哪个窗口，选过一次就记住了；Orlatch 自己的面板（字幕、标记面板）也会录进去");
    else if (screen_ == ScreenSession::xwaylandOnly)
        screen.detail = tr("这个 Wayland 桌面没有屏幕录制接口（xdg-desktop-portal），只能录 X11 程序的窗口：装上你桌面的门户（GNOME 是 xdg-desktop-portal-gnome），或在登录界面换成 X11（Xorg）会话");
    else if (screen_ == ScreenSession::waylandOnly)
        screen.detail = tr("这个 Wayland 桌面没有 X11（XWayland），录不了屏：打开 XWayland，或在登录界面换成 X11（Xorg）会话");
    else if (screen_ == ScreenSession::none)
        screen.detail = tr("没有连上图形桌面，录不了屏");
    screen.tip = screen_ == ScreenSession::portal ? tr("桌面在开始录屏时问你")
                 : screen.granted                   ? tr("X11 桌面里录屏不用另外打开")
                                                    : tr("打开");
    rows.append(screen);

    const bool soundChecked = sound_.has_value();
    // Kept apart from "not checked yet", so the rows blame the sound server only after it has
    // failed to answer.
    const bool serverDown = soundChecked && !sound_->serverAnswered;

    PermissionRows::Row mic;
    mic.key = u"mic"_s;
    mic.symbol = u"mic"_s;
    mic.title = tr("麦克风");
    mic.control = u"switch"_s;
    mic.checking = !soundChecked;
    mic.granted = soundChecked && sound_->microphone.has_value();
    if (mic.granted)
        mic.detail = tr("录你自己说话，或线下讲座、现场会议。现在用的是 %1").arg(*sound_->microphone);
    else if (serverDown)
        mic.detail = tr("连不上声音服务（PulseAudio 或 PipeWire），录不了音：启动它后切回 Orlatch");
    else if (soundChecked)
        mic.detail = tr("没找到麦克风：接上一个，或在声音设置里打开输入设备");
    else
        mic.detail = tr("录你自己说话，或线下讲座、现场会议");
    if (soundSettings())
        mic.tip = mic.granted ? tr("要关掉，在打开的声音设置里关") : tr("打开声音设置");
    rows.append(mic);

    PermissionRows::Row notify;
    notify.key = u"notify"_s;
    notify.symbol = u"bell"_s;
    notify.title = tr("通知（可选）");
    notify.control = u"switch"_s;
    notify.checking = !notify_;
    // Granted needs both layers filled; this is also what makes the double dereference below
    // valid.
    notify.granted = notify_ && notify_->has_value();
    notify.busy = installingNotifications_;
    if (notify.granted)
        notify.detail = tr("总结和报告写好时提醒你（由 %1 显示）").arg(**notify_);
    else if (notify_)
        notify.detail = tr("桌面上没有通知服务，提醒发不出来：装一个，比如 %1").arg(notificationPackage);
    else
        notify.detail = tr("总结和报告写好时提醒你");
    notify.tip = notify.granted ? QString() : tr("安装通知服务");
    notify.command = notify.granted ? QString() : notifyCommand_;
    rows.append(notify);

    PermissionRows::Row sound;
    sound.key = u"sound"_s;
    sound.symbol = u"speaker.wave.2"_s;
    sound.title = tr("录电脑声音");
    sound.control = u"note"_s;
    sound.checking = !soundChecked;
    sound.granted = soundChecked && sound_->output.has_value();
    if (sound.granted) {
        sound.detail = tr("录整台电脑或某个 App 放出的声音，从 %1 录").arg(*sound_->output);
        sound.note = tr("能录");
    } else if (serverDown) {
        sound.detail = tr("连不上声音服务，录不了电脑声音");
        sound.note = tr("录不了");
    } else if (soundChecked) {
        sound.detail = tr("没找到声音输出：接上耳机或音箱，或在声音设置里选一个输出");
        sound.note = tr("录不了");
        // With a server but no recordable output, the note gives way to a button, provided the
        // sound settings can be opened. If the server is down the note stays, as choosing an
        // output would not help.
        if (soundSettings()) {
            sound.control = u"button"_s;
            sound.actionLabel = tr("打开声音设置");
        }
    } else {
        sound.detail = tr("录整台电脑或某个 App 放出的声音");
        sound.note = tr("正在查看…");
    }
    rows.append(sound);

    rows_->update(rows);
    emit changed();
}

void PermissionList::act(const QString& key)
{
    if (key == u"screen"_s) {
        // Nothing can be switched on from here, so the click merely records that the user asked,
        // which lets relaunchHint become true. In a session that can record, or before the answer
        // is in, the click has no effect.
        if (screen_ && *screen_ != ScreenSession::x11 && *screen_ != ScreenSession::portal && !askedScreen_) {
            askedScreen_ = true;
            emit changed();
        }
        return;
    }
    if (key == u"mic"_s || key == u"sound"_s) {
        if (soundSettings())
            services_.openSoundSettings();
        return;
    }
    if (key == u"notify"_s) {
        // Starts an install only when a finished check found no server and no install is running,
        // so repeated clicks do not start a second one.
        if (notify_ && !notify_->has_value() && !installingNotifications_)
            runNotificationInstall();
    }
}

void PermissionList::relaunch()
{
    // Written before the relaunch so that the next start finds it; Onboarding::resumeStep reads 1
    // as the permission step and removes it.
    settings().set(resumeKey, 1);
    if (services_.relaunch)
        services_.relaunch();
    else
        AppRelaunch::relaunch();
}

QString PermissionList::localeLabel() const { return SpeechLanguages::label(locale_); }

QVariantList PermissionList::languages() const
{
    QVariantList out;
    bool noted = false;
    for (const auto& [id, label] : RecordingPrefs::speechLanguageOptions()) {
        // The note goes in once, before the first dictation language. The options keep their
        // order, so the heading fits only while the dictation languages come last. Its empty value
        // is one that chooseLocale ignores.
        if (!noted && SpeechLanguages::isDictation(id)) {
            out.append(QVariantMap{{u"value"_s, QString()}, {u"text"_s, SpeechLanguages::unpunctuatedNote()},
                                   {u"header"_s, true}});
            noted = true;
        }
        out.append(QVariantMap{{u"value"_s, id}, {u"text"_s, label}, {u"header"_s, false}});
    }
    return out;
}

void PermissionList::chooseLocale(const QString& locale)
{
    if (locale.isEmpty() || locale == locale_)
        return;
    locale_ = locale;
    settings().set(RecordingPrefs::Keys::locale, locale);
    // Leaving the old state first matters: checkModel returns at once while installing, and would
    // keep failed for a model that is merely available. An install still running for the previous
    // language has its answer dropped later.
    model_ = ModelState::checking;
    modelFailure_.clear();
    modelCommand_.clear();
    checkModel();
}

QString PermissionList::modelState() const
{
    switch (model_) {
    case ModelState::checking: return u"checking"_s;
    case ModelState::ready: return u"ready"_s;
    case ModelState::missing: return u"missing"_s;
    case ModelState::installing: return u"installing"_s;
    case ModelState::failed: return u"failed"_s;
    case ModelState::unsupported: return u"unsupported"_s;
    }
    return {};
}

QString PermissionList::modelDetail() const
{
    switch (model_) {
    case ModelState::installing: return tr("正在安装，可以先继续下一步");
    case ModelState::failed: return modelFailure_;
    case ModelState::unsupported:
        return tr("这台电脑上还没有这种语言的语音模型：照样能录音，换成有模型的语言才能转成文字");
    default: return tr("在本机把声音转成文字，按你常听的语言安装一次");
    }
}

void PermissionList::installModel()
{
    // A failed or missing model passes, so the user can try again after a failure.
    if (model_ == ModelState::installing || model_ == ModelState::ready)
        return;
    const auto package = speech().package(speechModule(locale_));
    if (!package) {
        model_ = ModelState::unsupported;
        publish();
        return;
    }
    // Set before the coroutine starts, because runModelInstall accepts its result only while the
    // state is still installing.
    model_ = ModelState::installing;
    modelCommand_.clear();
    publish();
    runModelInstall(locale_, *package);
}

// Both strings are copies, since locale_ may change while the install is awaited and the
// comparison afterwards needs the language it began with.
QCoro::Task<> PermissionList::runModelInstall(QString locale, QString package)
{
    const std::weak_ptr<bool> alive = alive_;
    auto installing = PackageInstaller::install(bus(), {package});
    const PackageInstaller::Result result = co_await std::move(installing);
    if (!alive.lock())
        co_return;
    // Another language was picked meanwhile: this answer is not its.
    if (locale != locale_ || model_ != ModelState::installing)
        co_return;
    const QString command = PackageInstaller::aptCommand({package});
    // The installer's word is not enough: the model must also be found by the speech engine. A
    // package that installs without its model showing up ends as failed, with its own message.
    const bool found = speech().status(speechModule(locale)) == SpeechAssetInventory::Status::installed;
    if (result.outcome == PackageInstaller::Outcome::installed && found) {
        model_ = ModelState::ready;
        publish();
        co_return;
    }
    model_ = ModelState::failed;
    // The three outcomes below share this command, so the user has a way to install by hand
    // whatever went wrong.
    modelCommand_ = command;
    switch (result.outcome) {
    case PackageInstaller::Outcome::installed:
        AppLog::error(u"speech model install failed: "_s + package + u" was installed but its model is not there"_s);
        modelFailure_ = tr("装好了，但还是找不到模型：在终端里运行下面这行再试");
        break;
    case PackageInstaller::Outcome::unavailable:
        AppLog::info(u"speech model install: no PackageKit, the user runs apt"_s);
        modelFailure_ = tr("这台电脑上没有能直接安装的服务：在终端里运行下面这行，装好后切回 Orlatch");
        break;
    case PackageInstaller::Outcome::failed:
        AppLog::error(u"speech model install failed: "_s + result.error);
        modelFailure_ = tr("现在装不了：可以在终端里运行下面这行。可以先录：装好后再转成文字。");
        break;
    }
    publish();
}

QCoro::Task<> PermissionList::runNotificationInstall()
{
    const std::weak_ptr<bool> alive = alive_;
    installingNotifications_ = true;
    publish();
    auto installing = PackageInstaller::install(bus(), {notificationPackage});
    const PackageInstaller::Result result = co_await std::move(installing);
    if (!alive.lock())
        co_return;
    // Cleared for success and failure alike; left set, it would keep the row busy and make act
    // refuse another try.
    installingNotifications_ = false;
    if (result.outcome == PackageInstaller::Outcome::installed) {
        notifyCommand_.clear();
        // Installing the package does not prove that a service answers, so the row turns granted
        // only when this new question finds one.
        askNotifications();
    } else {
        if (result.outcome == PackageInstaller::Outcome::failed)
            AppLog::error(u"notification service install failed: "_s + result.error);
        notifyCommand_ = PackageInstaller::aptCommand({notificationPackage});
    }
    publish();
}

void PermissionList::copy(const QString& text)
{
    if (services_.copyText && !text.isEmpty())
        services_.copyText(text);
}
