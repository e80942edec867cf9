/*
 * Holds the choices made before a recording and offers them to the view as rows, texts and child
 * objects. The fields are loaded from RecordingPrefs in the constructor; a choice then updates its
 * field and the preferences and emits changed(). That signal is the hub: a slot connected in the
 * constructor renews the card and option rows, the permission line and the sound check from the
 * fields. Speech model checks and app listings run on the background pool and come back to the
 * application's thread, where a QPointer tells whether the setup still exists.
 */
#include "ui/record/RecordSetup.h"
#include "base/Background.h"

#include "app/model/AppModel.h"
#include "base/Graphemes.h"
#include "base/Settings.h"
#include "exchange/ImportWorker.h"
#include "platform/audio/DesktopApps.h"
#include "recording/CaptureError.h"
#include "recording/InputDevices.h"
#include "recording/MicChoice.h"
#include "recording/RecordingController.h"
#include "recording/SoundChecker.h"
#include "services/RecordingPrefs.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "speech/SpeechModels.h"
#include "ui/record/LinkSheet.h"
#include "ui/record/OutlineSheet.h"
#include "ui/record/PermissionLine.h"
#include "ui/record/ProcessingCards.h"
#include "ui/record/SoundCheckPanel.h"
#include "platform/desktop/SoundSettings.h"
#include "ui/onboarding/SpotlightCenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString tipsSeenKey = u"recordTipsSeen"_s;

// These keys go out in cards() and are matched again in chooseSource(), so both use this one
// function. The switch has no default, which lets the compiler warn about an enumerator left out;
// the return after it covers a value outside the enum.
QString sourceKey(RecordingSource source)
{
    switch (source) {
    case RecordingSource::web: return u"web"_s;
    case RecordingSource::meeting: return u"meeting"_s;
    case RecordingSource::mic: return u"mic"_s;
    }
    return {};
}

// `value` is what the matching choose method understands. An empty one stands for the default: the
// system's microphone in micRows(), the whole computer's sound in soundRows().
QVariantMap row(const QString& label, const QString& value, bool selected, bool enabled = true)
{
    return {{u"label"_s, label}, {u"value"_s, value}, {u"selected"_s, selected}, {u"enabled"_s, enabled},
            {u"divider"_s, false}};
}

// Label and value are present as empty strings, so reading those keys from a divider still yields
// a string.
QVariantMap divider() { return {{u"divider"_s, true}, {u"label"_s, QString()}, {u"value"_s, QString()}}; }

}  // namespace

RecordSetup::RecordSetup(AppModel& model, RecordingController* recorder, InputDeviceList& mics,
                         SoundChecker* checker, QObject* parent)
    : QObject(parent),
      model_(model),
      recorder_(recorder),
      mics_(mics),
      kind_(RecordingPrefs::kind()),
      includeMic_(RecordingPrefs::onlineIncludesMic()),
      micDevice_(RecordingPrefs::micDevice()),
      audioApp_(RecordingPrefs::audioApp()),
      screenMode_(RecordingPrefs::screenMode()),
      captureSlides_(RecordingPrefs::captureSlides()),
      locale_(RecordingPrefs::locale()),
      outline_(RecordingPrefs::pendingOutline().value_or(QString())),
      outlineSheet_(new OutlineSheet(this)),
      linkSheet_(new LinkSheet(model, this)),
      processing_(new ProcessingCards(model, this)),
      permission_(new PermissionLine(mics, this))
{
    // These functions are members so that they can be replaced after construction.
    // refreshAppChoices() calls runningApps and knownApps on a pool thread, so neither may touch
    // the setup; addOtherApp() also calls knownApps directly.
    runningApps = [] { return AppAudio::runningApps(); };
    knownApps = [](const QStringList& extra) { return AppAudio::knownApps(extra); };
    // A replacement has to call `done`: listingApps_ is cleared only after that, in appsListed(),
    // and until then further requests are merely noted.
    playingApps = [](std::function<void(QSet<QString>)> done) { AppAudio::askAppsWithOutput(std::move(done)); };
    installedApps = [] {
        std::vector<AppAudio::App> apps;
        const auto catalog = DesktopApps::Catalog::current();
        for (const DesktopApps::Entry& entry : catalog->entries())
            if (entry.shown && !entry.program.isEmpty())
                apps.push_back({DesktopApps::nameFor(entry, QLocale().name()), entry.id, entry.path});
        // Sorted by the rules of the user's locale, because appChooserRows() keeps the order it
        // gets.
        std::sort(apps.begin(), apps.end(),
                  [](const auto& a, const auto& b) { return a.name.localeAwareCompare(b.name) < 0; });
        return apps;
    };

    // Called on a pool thread through a copy taken in checkSpeechModel(), so it captures nothing
    // of the setup.
    hasSpeechModel = [](const QString& locale) {
        return SpeechModels::model(LiveTranscriber::engine(), locale).availability == SpeechModels::Availability::installed;
    };
    // Asked once the caller had its say about the check (a test's stand-in).
    QMetaObject::invokeMethod(this, &RecordSetup::checkSpeechModel, Qt::QueuedConnection);
    // The cast gives null under a plain QCoreApplication, and then there is no check on
    // activation. Otherwise a model installed while another program was in front is noticed on
    // return.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkSpeechModel();
        });

    // Without a checker soundCheck_ stays null, and refreshSoundCheck() returns at once.
    if (checker) {
        soundCheck_ = new SoundCheckPanel(*checker, model.dataRoot(), this);
        refreshSoundCheck();
    }
    permission_->setNeedsScreen(recordsScreen());
    // syncFromSettings() emits changed() only when one of its fields moved, so unrelated settings
    // cause no rebuild.
    connect(&model_, &AppModel::settingChanged, this, [this] { syncFromSettings(); });
    connect(&model_, &AppModel::hotKeysChanged, this, &RecordSetup::changed);
    connect(&mics_, &InputDeviceList::devicesChanged, this, &RecordSetup::changed);
    connect(&mics_, &InputDeviceList::defaultUIDChanged, this, &RecordSetup::changed);
    connect(&model_.recorder(), &Recorder::phaseChanged, this, &RecordSetup::changed);
    if (recorder_)
        connect(recorder_, &RecordingController::noticesChanged, this, &RecordSetup::changed);
    // Qt calls slots in the order they were connected, so this one runs before those a view
    // connects later, and they find the rows already renewed. Nothing called from here may emit
    // changed(), or it would loop.
    connect(this, &RecordSetup::changed, this, [this] {
        permission_->setNeedsScreen(recordsScreen());
        refreshSoundCheck();
        cardRows_.set(cards());
        optionRows_.set(options());
    });
    // changed() has not reached the slot above yet, so the rows get their first content here.
    cardRows_.set(cards());
    optionRows_.set(options());
}

RecordSetup::~RecordSetup() = default;

QObject* RecordSetup::outlineSheetObject() { return outlineSheet_; }
QObject* RecordSetup::linkSheetObject() { return linkSheet_; }
QObject* RecordSetup::processingObject() { return processing_; }
QObject* RecordSetup::permissionObject() { return permission_; }
QObject* RecordSetup::soundCheckObject() { return soundCheck_; }

// Derived on each call and never stored, so it can't disagree with the two fields behind it.
// Online with the microphone is a meeting, online without it is web, and in person is mic whatever
// includeMic_ says.
RecordingSource RecordSetup::source() const
{
    if (kind_ == RecordingKind::inPerson)
        return RecordingSource::mic;
    return includeMic_ ? RecordingSource::meeting : RecordingSource::web;
}

QString RecordSetup::sourceName() const { return sourceKey(source()); }

std::optional<QString> RecordSetup::appName() const
{
    // No chosen app stands for the whole computer's sound; options() supplies the wording for that
    // case.
    if (!audioApp_)
        return std::nullopt;
    return AppAudio::appName(audioApp_);
}

QString RecordSetup::captureText() const
{
    // The app and the screen mode keep their values while the kind is in person, so both are left
    // out of the text there.
    return RecordingSources::captureLabels(kind_, online() ? appName() : std::nullopt, includeMic_, online() ? screenMode_ : ScreenMode::off);
}

QVariantList RecordSetup::cards() const
{
    QVariantList out;
    for (RecordingSource s : RecordingSources::allCases) {
        // The selected card lists what the current choices capture, while the others show the
        // general labels of their source.
        const bool on = s == source();
        out.append(QVariantMap{{u"source"_s, sourceKey(s)},
                               {u"symbol"_s, RecordingSources::symbol(s)},
                               {u"title"_s, RecordingSources::title(s)},
                               {u"detail"_s, RecordingSources::subtitle(s)},
                               {u"captures"_s, on ? captureText() : RecordingSources::captureLabels(s)},
                               {u"isOn"_s, on}});
    }
    return out;
}

// Gives an empty string for a device that is not in the connected list. micValue() takes that as
// the cue to use the saved name, and chooseMic() as the cue to save none.
QString RecordSetup::micDeviceName(const QString& uid) const
{
    for (const InputDevice& device : mics_.devices())
        if (device.uid == uid)
            return device.name;
    return {};
}

// Empty stands for the system's default, MicChoice::off for no microphone, and anything else is a
// device id. micValue() and micRows() both ask here, so the option and its menu agree.
QString RecordSetup::micSelection() const
{
    return MicChoice::effective(kind_, includeMic_, micDevice_).value_or(QString());
}

// Off is tested first because micDevice_ keeps its device while the microphone is off. A chosen
// device is named from the connected list, else by the name saved with the choice, else by its raw
// id.
QString RecordSetup::micValue() const
{
    if (micSelection() == MicChoice::off)
        return tr("关");
    if (micDevice_) {
        if (const QString name = micDeviceName(*micDevice_); !name.isEmpty())
            return name;
        return RecordingPrefs::micDeviceName().value_or(*micDevice_);
    }
    return tr("跟随系统", "mic.default.short");
}

// Builds the options in display order. In person that is language, microphone, outline; online it
// is language, sound, microphone, screen and outline, with the slides toggle before the outline
// only while the screen is recorded.
QVariantList RecordSetup::options() const
{
    const bool english = SpeechLanguages::isEnglishUI();
    QStringList languageLabels;
    for (const QString& id : SpeechLanguages::all())
        languageLabels.append(SpeechLanguages::shortLabel(id, english));
    // `reserve` carries texts the option's value can take, for the language the short label of
    // each one offered. `dim` starts false here; the toggle and the button set it when they are
    // off or empty.
    auto menu = [](const QString& id, const QString& symbol, const QString& title, const QString& value,
                   const QString& shortValue, const QStringList& reserve) {
        return QVariantMap{{u"id"_s, id},       {u"type"_s, u"menu"_s}, {u"symbol"_s, symbol},
                           {u"title"_s, title}, {u"value"_s, value},    {u"short"_s, shortValue},
                           {u"reserve"_s, reserve}, {u"dim"_s, false},  {u"help"_s, QString()}};
    };
    QVariantList out;
    out.append(menu(u"language"_s, u"captions.bubble"_s, tr("语言"), SpeechLanguages::shortLabel(locale_, english),
                    SpeechLanguages::languageName(locale_, english), languageLabels));
    // Built before the branch because its place differs: it follows the language in person and the
    // sound option online.
    const QVariantMap micMenu = menu(u"mic"_s, u"mic"_s, tr("麦克风", "record.option.mic"), micValue(), QString(),
                                     {tr("跟随系统", "mic.default.short"), tr("关")});
    if (!online()) {
        out.append(micMenu);
    } else {
        out.append(menu(u"sound"_s, u"speaker.wave.2"_s, tr("声音"), appName().value_or(tr("整台电脑")), QString(),
                        {tr("整台电脑")}));
        out.append(micMenu);
        out.append(menu(u"screen"_s, u"rectangle.dashed.badge.record"_s, tr("画面"),
                        screenMode_ == ScreenMode::on ? tr("录", "screen.mode.on") : tr("不录"), QString(), {}));
        if (recordsScreen())
            out.append(QVariantMap{{u"id"_s, u"slides"_s}, {u"type"_s, u"toggle"_s}, {u"symbol"_s, u"photo.on.rectangle"_s},
                                   {u"title"_s, tr("截幻灯片")}, {u"value"_s, captureSlides_ ? tr("开") : tr("关")},
                                   {u"short"_s, QString()}, {u"reserve"_s, QStringList{tr("开"), tr("关")}},
                                   {u"dim"_s, !captureSlides_},
                                   {u"help"_s, tr("画面换了并停稳 2 秒就存一张截图，在这台电脑上识别出上面的字。总结、问答和 AI 校对会参考这些字")}});
    }
    out.append(QVariantMap{{u"id"_s, u"outline"_s}, {u"type"_s, u"button"_s}, {u"symbol"_s, u"list.bullet"_s},
                           {u"title"_s, tr("提纲")},
                           {u"value"_s, outline_.isEmpty() ? tr("没有") : tr("%n 字", nullptr, int(Graphemes::count(outline_)))},
                           {u"short"_s, QString()}, {u"reserve"_s, QStringList{tr("没有")}}, {u"dim"_s, outline_.isEmpty()},
                           {u"help"_s, tr("可不填。贴上课程大纲、议程或讲者的提纲，总结会按它分章节，没讲到的会标出来")}});
    return out;
}

QVariantList RecordSetup::languageRows() const
{
    const bool english = SpeechLanguages::isEnglishUI();
    QVariantList out;
    for (const QString& id : SpeechLanguages::all())
        out.append(row(SpeechLanguages::shortLabel(id, english), id, id == locale_));
    return out;
}

QVariantList RecordSetup::micRows() const
{
    const QString selection = micSelection();
    QVariantList out;
    QString defaultName;
    // The default device's name is added in brackets when it is known. With no default, or one
    // missing from the list, the row says only that it follows the system.
    if (const auto uid = mics_.defaultUID())
        defaultName = micDeviceName(*uid);
    out.append(row(defaultName.isEmpty() ? tr("跟随系统") : tr("跟随系统（%1）").arg(defaultName), QString(),
                   selection.isEmpty()));
    out.append(divider());
    bool listed = false;
    for (const InputDevice& device : mics_.devices()) {
        out.append(row(device.name, device.uid, selection == device.uid));
        listed = listed || (micDevice_ && device.uid == *micDevice_);
    }
    // A chosen device that is unplugged keeps a row of its own, marked as not connected, so the
    // choice stays visible and can be picked again. It is added after the loop, once no connected
    // device has matched.
    if (micDevice_ && !listed)
        out.append(row(tr("%1（没连上）").arg(RecordingPrefs::micDeviceName().value_or(*micDevice_)), *micDevice_,
                       selection == *micDevice_));
    // Off is offered only online, since in person the microphone is the sole source.
    if (online()) {
        out.append(divider());
        out.append(row(tr("关（只听不说）"), MicChoice::off, selection == MicChoice::off));
    }
    return out;
}

// Rows carry app paths, compared with audioApp_. audioChoices_ is filled by appsListed(), so until
// a first listing has come back only the row for the whole computer is there.
QVariantList RecordSetup::soundRows() const
{
    const QString selection = audioApp_.value_or(QString());
    QVariantList out;
    out.append(row(tr("整台电脑播放的声音"), QString(), selection.isEmpty()));
    if (!audioChoices_.main.empty())
        out.append(divider());
    for (const AppAudio::Choice& choice : audioChoices_.main) {
        QString label = tr("只录 %1").arg(choice.app.name);
        if (choice.status == AppAudio::Choice::Status::playing)
            label += tr(" · 正在播放");
        else if (choice.status == AppAudio::Choice::Status::notOpen)
            label += tr(" · 未打开");
        QVariantMap r = row(label, choice.app.path, selection == choice.app.path);
        r.insert(u"icon"_s, choice.app.path);
        out.append(r);
    }
    // Disabled and never selected. chooseApp() searches only `main`, so a path from this list
    // would fall back to the whole computer.
    for (const AppAudio::App& app : audioChoices_.wholeMacOnly)
        out.append(row(tr("只录 %1 · 只能录整台电脑").arg(app.name), app.path, false, false));
    return out;
}

QVariantList RecordSetup::screenRows() const
{
    return {row(tr("不录"), u"off"_s, screenMode_ == ScreenMode::off),
            row(tr("录", "screen.mode.on"), u"on"_s, screenMode_ == ScreenMode::on)};
}

bool RecordSetup::bluetoothWarning() const
{
    if (!usesMic())
        return false;
    // The device is resolved through mics_, as micDevice_ holds no more than an id and may be
    // empty. When none is found there is no warning.
    const auto device = mics_.resolve(micDevice_);
    return device && device->transport == InputDevice::Transport::bluetooth;
}

QString RecordSetup::errorMessage() const
{
    return recorder_ && recorder_->errorMessage() ? *recorder_->errorMessage() : QString();
}

QString RecordSetup::errorSettings() const
{
    // Only a missing microphone is mended in the desktop's sound settings.
    const QString message = errorMessage();
    // The kind of failure is recognised by its text alone, so errorMessage() has to pass the
    // recorder's message on unaltered; a prefix added there would make the button disappear.
    if (message.isEmpty()
        || (message != RecordingController::micPermissionText() && message != CaptureError::noInputDevice().userText()))
        return {};
    return SoundSettings::available() ? SoundSettings::target : QString();
}

QString RecordSetup::errorButtonTitle() const { return tr("打开声音设置"); }

bool RecordSetup::canStart() const { return !model_.recorder().isBusy(); }

QString RecordSetup::hotKeyText() const { return model_.hotKey(AppModel::HotKeyRole::record).displayText(); }

// Rebuilt from the current choices on each call, so the tips follow the source, the screen mode,
// the slides toggle and the hot key.
std::vector<RecordSetup::Tip> RecordSetup::tips() const
{
    std::vector<Tip> out;
    out.push_back({u"lock"_s, tr("录音和转写都在这台电脑上，不联网、不花钱；只有总结、校对和问答会把文字发给你设置的 AI 接口。")});
    out.push_back({u"moon.zzz"_s, tr("录制时电脑不会自动休眠，但合上盖子会停。")});
    // Exactly one of these three tips is given, depending on whether sound comes from the computer
    // and the microphone, the computer alone, or the microphone alone.
    if (kind_ == RecordingKind::online && includeMic_)
        out.push_back({u"headphones"_s, tr("录下电脑播放的声音：Zoom、Google Meet、Teams、Webex、Slack、Discord 等会议，还有网课、直播都行。外放时麦克风会把对方的声音再录一遍，建议戴耳机；只听不说可以在「麦克风」里选「关」。")});
    else if (kind_ == RecordingKind::online)
        out.push_back({u"headphones"_s, tr("录下电脑播放的声音：网课、讲座、直播，还有 Zoom、Google Meet、Teams 等会议都行。只想录某个软件的声音，在「声音」里选它。")});
    else
        out.push_back({u"mic"_s, tr("只录麦克风。把电脑放在桌子中间，离每个人都不太远，效果最好。")});
    if (usesMic())
        out.push_back({u"person.2.wave.2"_s, tr("开会时先告诉大家你在录。")});
    // The screen tips come as a group: six with slides captured, five without.
    if (recordsScreen()) {
        out.push_back({u"rectangle.dashed.badge.record"_s, tr("开始后会弹出选择窗口，点选要录的窗口或屏幕。录屏时屏幕不会自动熄灭；请不要锁屏，锁屏期间录不到画面。")});
        out.push_back({u"crop"_s, tr("选好窗口后会问你录多大：这个窗口、整个屏幕，或在画面上自定义框一块，回车开始。自定义框住窗口的一部分时可以挪动窗口；录制中请不要滚动网页、不要改窗口大小，框的是整个屏幕时也不要挪窗口。")});
        if (captureSlides_)
            out.push_back({u"rectangle.on.rectangle"_s, tr("幻灯片旁边有滚动的聊天区或摄像头画面时，只框住幻灯片：截图更干净，重复的更少。")});
        out.push_back({u"macwindow.on.rectangle"_s, tr("选的是窗口时，录制中可以用别的窗口，但不要把它完全盖住、最小化或切到别的桌面，露出一角就行：浏览器看不见这个窗口时会停止画视频，录下来是白屏。被盖住时 Orlatch 会提醒你。")});
        out.push_back({u"pip"_s, tr("也可以点播放器上的画中画按钮，把视频弹成小窗再选它：小窗总在最上面，不会被挡住，但画面会小一些。")});
        out.push_back({u"moon"_s, tr("录屏时建议打开勿扰模式，免得通知被录进画面。")});
    }
    out.push_back({u"keyboard"_s, tr("在任何地方按 %1 开始或停止录制，托盘图标也能操作。").arg(hotKeyText())});
    return out;
}

QVariantList RecordSetup::tipsList() const
{
    QVariantList out;
    for (const Tip& tip : tips())
        out.append(QVariantMap{{u"symbol"_s, tip.symbol}, {u"text"_s, tip.text}});
    return out;
}

double RecordSetup::topInset(double height)
{
    // Written as a negated comparison so that NaN also gives 0. Above the limit 35% of the extra
    // height becomes inset: 1000 gives 360 * 0.35 = 126, and from about 1383 on the cap of 260
    // holds.
    if (!(height >= 640))
        return 0;
    return std::min((height - 640) * 0.35, 260.0);
}

double RecordSetup::columnWidth(double available)
{
    // `t` runs from 0 at a width of 1000 to 1 at 1800, so the column grows from 620 to 806; at
    // 1400 it is 620 * 1.15 = 713. An infinite or NaN width counts as 0 and gives 620.
    const double t = std::isfinite(available) ? std::clamp((available - 1000) / 800, 0.0, 1.0) : 0.0;
    return 620 * (1 + 0.3 * t);
}

// Re-reads the fields that depend on the source and emits changed() at most once, however many of
// them moved. The remaining choices are read in the constructor and afterwards set by their own
// methods.
void RecordSetup::syncFromSettings()
{
    bool moved = false;
    if (const RecordingKind k = RecordingPrefs::kind(); k != kind_) {
        kind_ = k;
        moved = true;
    }
    if (const bool mic = RecordingPrefs::onlineIncludesMic(); mic != includeMic_) {
        includeMic_ = mic;
        moved = true;
    }
    // Has to come after the two fields above: the screen mode is stored per source, and source()
    // is computed from them. Switching from in person to online with the microphone on must read
    // the mode of a meeting.
    if (const ScreenMode mode = RecordingPrefs::screenMode(source()); mode != screenMode_) {
        screenMode_ = mode;
        moved = true;
    }
    if (moved)
        emit changed();
}

void RecordSetup::chooseSource(const QString& name)
{
    // A name that matches no key changes nothing. The choice is written to the preferences first
    // and then read back, which also brings in the screen mode kept for that source.
    for (RecordingSource s : RecordingSources::allCases)
        if (sourceKey(s) == name) {
            RecordingPrefs::setSource(s);
            syncFromSettings();
        }
}

void RecordSetup::chooseLocale(const QString& locale)
{
    // An unknown language is ignored, so locale_ is changed only to one that languageRows() can
    // show as selected.
    if (locale == locale_ || !SpeechLanguages::all().contains(locale))
        return;
    locale_ = locale;
    RecordingPrefs::setLocale(locale);
    emit changed();
    // Until the answer arrives speechNote() stays quiet, because a result kept for the earlier
    // language no longer matches locale_.
    checkSpeechModel();
}

void RecordSetup::checkSpeechModel()
{
    // Numbers this check so that a late answer can be told from the current one. If checks 1 and 2
    // overlap, modelChecks_ is 2 and the answer to check 1 is dropped, whichever finishes first.
    const int check = ++modelChecks_;
    const QPointer<RecordSetup> self(this);
    // The worker gets copies of the language and the function, so it needs nothing from the setup,
    // which may be destroyed meanwhile.
    backgroundPool()->start([self, check, locale = locale_, has = hasSpeechModel] {
        const bool found = has(locale);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, check, locale, found] {
                // Tested on the application's thread, where the setup can't be deleted between
                // this test and its use below.
                if (!self || check != self->modelChecks_)
                    return;
                const std::optional<QString> without = found ? std::nullopt : std::optional(locale);
                // Checks repeat each time the application becomes active, so changed() is emitted
                // only when the answer differs from the last one.
                if (without != self->localeWithoutModel_) {
                    self->localeWithoutModel_ = without;
                    emit self->changed();
                }
            },
            Qt::QueuedConnection);
    });
}

QString RecordSetup::speechNote() const
{
    // The stored answer counts only for the language it was asked for.
    if (!localeWithoutModel_ || *localeWithoutModel_ != locale_)
        return {};
    return tr("这台电脑上没有「%1」的语音模型：这次录音只保存声音，不会转成文字。换一种有模型的语言，或者在设置 › 录制里装上模型。")
        .arg(SpeechLanguages::label(locale_));
}

void RecordSetup::chooseMic(const QString& value)
{
    // micDevice_ is left alone, so the device keeps its row in the menu while the microphone is
    // off. source() turns from meeting to web, so the sync picks up the screen mode of the new
    // source.
    if (value == MicChoice::off) {
        includeMic_ = false;
        RecordingPrefs::setOnlineIncludesMic(false);
        syncFromSettings();
        // Needed beside the sync, which stays silent when the screen mode is the same for both
        // sources, although the microphone's own texts have changed.
        emit changed();
        return;
    }
    // Picking a device or the system's default while the microphone is off also turns it on, which
    // moves the source from web back to meeting.
    if (kind_ == RecordingKind::online && !includeMic_) {
        includeMic_ = true;
        RecordingPrefs::setOnlineIncludesMic(true);
        syncFromSettings();
    }
    micDevice_ = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    RecordingPrefs::setMicDevice(micDevice_);
    if (micDevice_) {
        const QString name = micDeviceName(*micDevice_);
        // An unlisted device clears the saved name. Otherwise micValue() would show the name of
        // the device chosen before under the new id.
        RecordingPrefs::setMicDeviceName(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    }
    emit changed();
}

void RecordSetup::chooseApp(const QString& value)
{
    // Points into audioChoices_.main, so it holds only until appsListed() replaces the choices;
    // that happens later, from the event loop.
    const AppAudio::Choice* found = nullptr;
    if (!value.isEmpty())
        for (const AppAudio::Choice& choice : audioChoices_.main)
            if (choice.app.path == value)
                found = &choice;
    // An empty path, or one no longer among the choices, selects the whole computer's sound.
    audioApp_ = found ? std::optional<QString>(found->app.path) : std::nullopt;
    RecordingPrefs::setAudioApp(audioApp_);
    // Only a real app enters the recent list; going back to the whole computer leaves the list as
    // it is.
    if (found)
        RecordingPrefs::setRecentAudioApps(
            AppAudio::recentApps(found->app.path, found->app.bundleID, RecordingPrefs::recentAudioApps()));
    refreshAppChoices();
    emit changed();
}

void RecordSetup::chooseScreen(bool on)
{
    if (source() == RecordingSource::mic)
        return;  // the microphone alone never records the screen
    screenMode_ = on ? ScreenMode::on : ScreenMode::off;
    // Saved under the current source, so web and meeting can each keep their own screen mode.
    RecordingPrefs::setScreenMode(screenMode_, source());
    emit changed();
}

void RecordSetup::toggleSlides()
{
    captureSlides_ = !captureSlides_;
    RecordingPrefs::setCaptureSlides(captureSlides_);
    emit changed();
}

void RecordSetup::editOutline()
{
    // Nothing is stored when the sheet opens; the outline changes only once the sheet calls back
    // with the text.
    outlineSheet_->present(outline_, [this](const QString& text) {
        outline_ = text;
        RecordingPrefs::setPendingOutline(text);
        emit changed();
    });
}

void RecordSetup::start()
{
    if (!canStart())
        return;
    // None of the choices are passed along, since each was written to RecordingPrefs when it was
    // made.
    model_.startRecordingFromSetup();
}

// Only asks for a file chooser; the files picked are meant for importFiles(), which also accepts
// an empty list.
void RecordSetup::chooseFiles() { emit filesRequested(); }

void RecordSetup::importFiles(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;  // a cancelled chooser leaves the route as it was
    model_.setRoute(Route::record());
    model_.enqueueImports(files, false);
}

void RecordSetup::pasteLink() { linkSheet_->present(); }

void RecordSetup::toggleTips()
{
    showTips_ = !showTips_;
    Settings::standard().set(tipsSeenKey, true);
    // Opening the tips is what the hint asks for, so closing them does not mark it as done.
    if (showTips_)
        SpotlightCenter::shared().done(SpotlightID::recordTips);
    emit changed();
}

// The hint is due only while the tips are closed and it has not been seen; requestTipsHint()
// checks this itself, so it may be called freely.
bool RecordSetup::tipsHintDue() const
{
    return !showTips_ && !SpotlightCenter::shared().seen(SpotlightID::recordTips);
}

void RecordSetup::requestTipsHint()
{
    if (tipsHintDue())
        SpotlightCenter::shared().request({SpotlightID::recordTips, tr("点这里展开，看看录制前要注意什么"), true});
}

void RecordSetup::withdrawTipsHint() { SpotlightCenter::shared().withdraw(SpotlightID::recordTips); }

void RecordSetup::openSettings(const QString& target)
{
    // Answers only to the target that errorSettings() gives out; another string does nothing.
    if (target == SoundSettings::target)
        SoundSettings::open();
}

void RecordSetup::refreshAppChoices()
{
    // Hovering asks often: one listing at a time, and one more after it when asked meanwhile.
    if (listingApps_) {
        // Requests made during a listing collapse into this one flag: five of them lead to a
        // single further listing.
        listAppsAgain_ = true;
        return;
    }
    listingApps_ = true;
    QStringList extra = RecordingPrefs::recentAudioApps();
    if (audioApp_)
        extra.append(*audioApp_);
    // Nothing here waits: the sound server answers when it does, the processes
    // and desktop entries are read on a worker, the choices are made back here.
    playingApps([self = QPointer(this), running = runningApps, known = knownApps, extra](QSet<QString> playing) {
        // Works from copies alone, as the setup may be gone by now; `self` is tested only after
        // the return to the application's thread.
        backgroundPool()->start([self, running, known, extra, playing] {
            std::vector<AppAudio::App> runningNow = running();
            std::vector<AppAudio::App> knownNow = known(extra);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, runningNow = std::move(runningNow), knownNow = std::move(knownNow), playing] {
                    if (self)
                        self->appsListed(runningNow, knownNow, playing);
                },
                Qt::QueuedConnection);
        });
    });
}

void RecordSetup::appsListed(const std::vector<AppAudio::App>& running, const std::vector<AppAudio::App>& known,
                             const QSet<QString>& playing)
{
    // Cleared before the repeat below. Were it still set, refreshAppChoices() would just raise the
    // flag again and no further listing would start.
    listingApps_ = false;
    // Uses the app and the recent list as they are now, not as they were when the listing began,
    // so a choice made meanwhile is respected.
    const AppAudio::Choices next =
        AppAudio::choices(running, known, playing, RecordingPrefs::recentAudioApps(), audioApp_);
    // The flag is reset as it is read. The new listing comes back through the event loop, so this
    // result is still stored first.
    if (std::exchange(listAppsAgain_, false))
        refreshAppChoices();
    // An unchanged result stays silent, so repeated listings do not rebuild the rows.
    if (next == audioChoices_)
        return;
    audioChoices_ = next;
    emit changed();
}

QVariantList RecordSetup::appChooserRows() const
{
    QVariantList out;
    // Installed apps are read only while the chooser is open, and afresh on each call.
    if (!choosingApp_)
        return out;
    for (const AppAudio::App& app : installedApps())
        out.append(QVariantMap{{u"label"_s, app.name}, {u"value"_s, app.path}, {u"icon"_s, app.path}});
    return out;
}

void RecordSetup::chooseOtherApp()
{
    choosingApp_ = true;
    // An alert left from an earlier refusal must not greet the user when the chooser opens again.
    appAlert_.clear();
    emit appChooserChanged();
}

void RecordSetup::closeAppChooser()
{
    choosingApp_ = false;
    appAlert_.clear();
    emit appChooserChanged();
}

// Takes an app from the chooser that need not be among audioChoices_, which is why it looks the
// path up itself instead of going through chooseApp().
void RecordSetup::addOtherApp(const QString& path)
{
    const std::vector<AppAudio::App> found = knownApps({path});
    // The entry for the path is expected last. An empty list or another path there means the app
    // could not be found, so the chooser closes and the earlier choice stays.
    if (found.empty() || found.back().path != path) {
        closeAppChooser();
        return;
    }
    const AppAudio::App app = found.back();
    // The chooser stays open with the alert, so another app can be picked right away.
    if (AppAudio::wholeMacOnlyIDs().contains(app.bundleID)) {
        appAlert_ = tr("%1 只能录整台电脑").arg(app.name);
        emit appChooserChanged();
        return;
    }
    audioApp_ = app.path;
    RecordingPrefs::setAudioApp(audioApp_);
    RecordingPrefs::setRecentAudioApps(AppAudio::recentApps(app.path, app.bundleID, RecordingPrefs::recentAudioApps()));
    closeAppChooser();
    // The new app may be missing from the current choices, so they are listed again to give it a
    // row in soundRows().
    refreshAppChoices();
    emit changed();
}

// Runs on each changed() and once from the constructor, and builds the sources from nothing each
// time, so no value from an earlier kind is left over.
void RecordSetup::refreshSoundCheck()
{
    if (!soundCheck_)
        return;
    AudioCapture::Sources sources;
    sources.systemAudio = online();
    sources.microphone = usesMic();
    // The app applies only to the computer's sound, so in person it is withheld although audioApp_
    // keeps it.
    sources.app = online() ? audioApp_ : std::nullopt;
    sources.micUID = micDevice_;
    soundCheck_->setSetup(sources, recordsScreen());
}
