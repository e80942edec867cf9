/*
 * Keeps the recording settings as the page shows them: read from the preferences at construction,
 * written back when the user picks something else. The speech model follows a set of states on top
 * of that. checkModels() asks the engine in the background and publishes the answer through
 * setModel(), while runInstall() holds "installing" and finishes with a fresh check. Both are
 * coroutines that may outlast the page, so each looks at a QPointer after its wait before touching
 * a member.
 */
#include "ui/settings/RecordingPage.h"

#include "app/model/AppModel.h"
#include "base/Background.h"
#include "library/SessionStore.h"
#include "platform/desktop/PackageInstaller.h"
#include "services/RecordingPrefs.h"
#include "speech/SpeechLanguages.h"
#include "speech/SpeechModels.h"
#include "summary/WriteLanguage.h"
#include "ui/settings/KnownVoicesSection.h"
#include "ui/settings/MeetingSection.h"
#include "ui/settings/NotesFolderSection.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SpeechLanguageOptions.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// What the page learns of the speech models, off the main thread.
struct ModelLook {
    SpeechModels::Model model;
    bool packageKit = false;
    // Unset when the check did not survey the languages, which differs from an empty set:
    // surveyed, and none installed.
    std::optional<QSet<QString>> installed;
};

}  // namespace

RecordingPage::RecordingPage(SettingsPane& pane)
    : QObject(&pane),
      pane_(pane),
      locale_(RecordingPrefs::locale()),
      autoSummarize_(RecordingPrefs::autoSummarize()),
      autoClean_(RecordingPrefs::autoClean()),
      findSpeakers_(RecordingPrefs::findSpeakers()),
      autoStop_(RecordingPrefs::autoStopMinutes()),
      summaryLanguage_(OutputLanguages::rawValue(RecordingPrefs::summaryLanguage())),
      meeting_(new MeetingSection(pane, this)),
      notesFolder_(new NotesFolderSection(pane, this)),
      voices_(new KnownVoicesSection(pane, this))
{
    // What is installed is not known yet; the survey started at the end of this constructor
    // assigns the entries again.
    locales_.assign(SpeechLanguageOptions::entries(std::nullopt));
    locales_.select(locale_);
    autoStops_.assign({{tr("不自动停止"), u"0"_s}, {tr("10 分钟后"), u"10"_s},
                       {tr("15 分钟后"), u"15"_s}, {tr("30 分钟后"), u"30"_s}});
    autoStops_.select(QString::number(autoStop_));  // another value marks none and stays stored
    std::vector<OptionList::Entry> languages;
    for (const OutputLanguage language : OutputLanguages::allCases)
        languages.push_back({OutputLanguages::label(language), OutputLanguages::rawValue(language)});
    summaryLanguages_.assign(std::move(languages));
    summaryLanguages_.select(summaryLanguage_);

    // A model installed in a terminal meanwhile shows when the app comes back.
    connect(&pane_, &SettingsPane::activated, this, [this] {
        // A running install keeps its state, since it checks by itself when it ends. Otherwise
        // forgetting the failed language lets this check replace the failure text.
        if (modelState_ != u"installing"_s) {
            failedLocale_.clear();
            checkModels(true);
        }
    });
    checkModels(true);
}

RecordingPage::~RecordingPage() = default;

QObject* RecordingPage::meetingObject() { return meeting_; }
QObject* RecordingPage::notesFolderObject() { return notesFolder_; }
QObject* RecordingPage::voicesObject() { return voices_; }

// Emits only on a real difference, so a check with the same outcome leaves the bindings alone.
// Leaving out the command clears the one shown before.
void RecordingPage::setModel(const QString& state, const QString& text, const QString& command)
{
    if (modelState_ == state && modelText_ == text && installCommand_ == command)
        return;
    modelState_ = state;
    modelText_ = text;
    installCommand_ = command;
    emit modelChanged();
}

// With survey set, the check also asks which of all the languages are installed, which only the
// language list needs. A mere change of language goes without it.
QCoro::Task<> RecordingPage::checkModels(bool survey)
{
    const QPointer<RecordingPage> self(this);
    // Copied out on the main thread so that the background work captures no pointer to the page,
    // which may be gone before it ends.
    SpeechEngine* engine = pane_.services().speech;
    const auto installable = pane_.services().packagesInstallable;
    const QString locale = locale_;
    // A count and not a flag, because checks can overlap: isChecking() holds until the last one is
    // back.
    ++checks_;
    auto looking = inBackground([engine, installable, locale, survey] {
        ModelLook look;
        look.model = SpeechModels::model(*engine, locale);
        if (survey)
            look.installed = SpeechModels::installed(*engine, SpeechLanguages::all());
        // The installer is asked only for a model that is not there but could be installed, and
        // still on the background thread.
        look.packageKit = look.model.availability == SpeechModels::Availability::installable && installable &&
                          installable();
        return look;
    });
    const ModelLook look = co_await std::move(looking);
    if (!self)
        co_return;
    --checks_;
    // The survey is about all languages, so it is used even when the answer for the single
    // language is dropped below.
    if (look.installed)
        locales_.assign(SpeechLanguageOptions::entries(look.installed));
    // If the user went from language A to B during the wait, A's answer must not overwrite B's
    // state. An answer that arrives during an install would end "installing" too early.
    if (locale != locale_ || modelState_ == u"installing"_s)
        co_return;
    const QString name = SpeechLanguages::label(locale);
    const QString command = PackageInstaller::aptCommand(look.model.packages);
    switch (look.model.availability) {
    // runInstall() sets its success text together with this state and then checks again, so the
    // text survives here. Coming from "checking" there is none to keep.
    case SpeechModels::Availability::installed:
        // Said once after an install, nothing otherwise.
        setModel(u"installed"_s, modelState_ == u"installed"_s ? modelText_ : QString());
        break;
    case SpeechModels::Availability::unavailable:
        setModel(u"unavailable"_s, tr("这台电脑上还没有能识别「%1」的模型：录下的声音会先保存好，等有了模型再转成文字。").arg(name));
        break;
    // The check that follows a failed install would otherwise go straight back to "installable"
    // and wipe the failure text.
    case SpeechModels::Availability::installable:
        // What went wrong with the install stays until the user is back or picks another language.
        if (failedLocale_ == locale && modelState_ == u"manual"_s)
            break;
        if (look.packageKit)
            setModel(u"installable"_s, tr("「%1」的识别模型还没装上。").arg(name), command);
        else
            setModel(u"manual"_s, tr("「%1」的识别模型还没装上：在终端里运行这条命令装上它，装好后回到这里。").arg(name),
                     command);
        break;
    }
}

void RecordingPage::chooseLocale(const QString& locale)
{
    if (locale.isEmpty() || locale == locale_)
        return;
    locale_ = locale;
    failedLocale_.clear();
    RecordingPrefs::setLocale(locale);
    locales_.select(locale_);
    // Leaves "installable" at once, so installModel() does nothing until the answer for the new
    // language is in.
    setModel(u"checking"_s, QString());
    checkModels(false);
}

void RecordingPage::installModel()
{
    if (modelState_ == u"installable"_s)
        runInstall(locale_);
}

// The language is taken by value because locale_ may change while the coroutine waits.
QCoro::Task<> RecordingPage::runInstall(QString locale)
{
    const QPointer<RecordingPage> self(this);
    SpeechEngine* engine = pane_.services().speech;
    const QString name = SpeechLanguages::label(locale);
    // Kept for the failure text, since a change of language during the install replaces
    // installCommand_.
    const QString command = installCommand_;
    setModel(u"installing"_s, tr("正在安装「%1」的识别模型…").arg(name), command);
    // The failure is only noted in the handler, so both outcomes pass the check for a destroyed
    // page before any member is used.
    std::optional<QString> failure;
    try {
        auto installing = SpeechModels::install(*engine, locale, pane_.services().installPackages);
        co_await std::move(installing);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        failedLocale_ = locale;
        setModel(u"manual"_s, tr("没能装上「%1」的识别模型。可以在终端里运行这条命令装上它，装好后回到这里。").arg(name),
                 command);
    } else {
        setModel(u"installed"_s, tr("「%1」的识别模型装好了。").arg(name));
    }
    // Surveys as well, so the language list is rebuilt from what is installed now.
    checkModels(true);
}

void RecordingPage::copyInstallCommand()
{
    if (!installCommand_.isEmpty() && pane_.services().copyText)
        pane_.services().copyText(installCommand_);
}

void RecordingPage::setAutoSummarize(bool on)
{
    if (on == autoSummarize_)
        return;
    autoSummarize_ = on;
    RecordingPrefs::setAutoSummarize(on);
    emit changed();
}

void RecordingPage::setAutoClean(bool on)
{
    if (on == autoClean_)
        return;
    autoClean_ = on;
    RecordingPrefs::setAutoClean(on);
    emit changed();
}

void RecordingPage::setFindSpeakers(bool on)
{
    if (on == findSpeakers_)
        return;
    findSpeakers_ = on;
    RecordingPrefs::setFindSpeakers(on);
    emit changed();
}

void RecordingPage::chooseAutoStop(const QString& minutes)
{
    bool ok = false;
    const qint64 value = minutes.toLongLong(&ok);
    // Text that is not a number is dropped, and the current value is skipped only while an entry
    // is marked. With 20 stored no entry is marked; picking "10" then stores and marks 10.
    if (!ok || (value == autoStop_ && autoStops_.currentIndex() >= 0))
        return;
    autoStop_ = value;
    RecordingPrefs::setAutoStopMinutes(value);
    autoStops_.select(minutes);
}

void RecordingPage::chooseSummaryLanguage(const QString& raw)
{
    // Text that names no known language is dropped, so the preference only receives a listed one.
    const auto language = OutputLanguages::fromRawValue(raw);
    if (!language || raw == summaryLanguage_)
        return;
    summaryLanguage_ = raw;
    RecordingPrefs::setSummaryLanguage(*language);
    summaryLanguages_.select(raw);
}

void RecordingPage::openLibraryFolder()
{
    // The folder is asked of the store at each call; the page keeps no copy of its path.
    AppModel& model = *pane_.services().model;
    model.services().desktop->open(model.store().root());
}
