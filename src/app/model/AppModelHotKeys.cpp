// The three global hot keys, the marks they and the pages set, and two small
// edits of a recording made the same way (its outline and its title).

#include "app/model/AppModel.h"

#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "platform/hotkeys/GlobalShortcutsPortal.h"
#include "services/GlobalHotKey.h"
#include "services/HotKeyLink.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

// Turns presses of the three global hot keys into recording, marking and pausing, and stores edits
// of marks, outline and title. The keys are held either one by one in registrations_ or, once
// useDesktopShortcuts has run, together by the desktop portal in desktopKeys_; a link is another
// way in. These ways meet in hotKeyFired, which leaves the action to the event loop. A change of
// keys first releases what is held and then registers again, so the model does not compete with
// itself for a combination.
const QString& AppModel::hotKeySettingsKey(HotKeyRole role)
{
    switch (role) {
    case HotKeyRole::record: return RecordingPrefs::Keys::recordHotKey;
    case HotKeyRole::mark: return RecordingPrefs::Keys::markHotKey;
    case HotKeyRole::pause: return RecordingPrefs::Keys::pauseHotKey;
    }
    // The function returns a reference, so a value that matches no case still needs a lasting
    // string to refer to.
    return RecordingPrefs::Keys::recordHotKey;
}

// setHotKey reads a null result as a refused combination. The action holds a QPointer, so a press
// that arrives after the model is gone does nothing.
std::unique_ptr<GlobalHotKey> AppModel::makeHotKey(HotKeyRole role, const HotKeyCombo& combo)
{
    std::function<void()> action = [self = QPointer<AppModel>(this), role] {
        if (self)
            self->hotKeyFired(role);
    };
    if (services_.hotKeys)
        return GlobalHotKey::make(*services_.hotKeys, combo, std::move(action));
    return GlobalHotKey::make(combo, std::move(action));
}

// These names are also the ids given to the desktop and compared again when it reports a press or
// a link names a role, so they have to stay the same on both sides.
QString AppModel::hotKeyRoleName(HotKeyRole role)
{
    switch (role) {
    case HotKeyRole::record: return u"record"_s;
    case HotKeyRole::mark: return u"mark"_s;
    case HotKeyRole::pause: return u"pause"_s;
    }
    return {};
}

QString AppModel::hotKeyDescription(HotKeyRole role)
{
    switch (role) {
    case HotKeyRole::record: return tr("开始或停止录制");
    case HotKeyRole::mark: return tr("在录音里标记重点");
    case HotKeyRole::pause: return tr("暂停或继续录制");
    }
    return {};
}

void AppModel::unregisterHotKeys()
{
    for (auto& registration : registrations_)
        registration.reset();  // each gives its combination back
    if (desktopKeys_)
        desktopKeys_->release();
}

void AppModel::registerHotKeys()
{
    unregisterHotKeys();
    if (desktopKeys_) {
        // The desktop binds all three at once, and may ask the user first.
        std::vector<GlobalShortcutsPortal::Shortcut> shortcuts;
        for (const HotKeyRole role : hotKeyRoles)
            shortcuts.push_back({hotKeyRoleName(role), hotKeyDescription(role), GlobalHotKey::chord(hotKey(role))});
        bindDesktopShortcuts(std::move(shortcuts));
        // The single registrations stay empty on this path; the desktop alone delivers the
        // presses.
        return;
    }
    // A combination that cannot be had leaves its own slot null and does not keep the other roles
    // from being registered.
    for (const HotKeyRole role : hotKeyRoles)
        registrations_[size_t(role)] = makeHotKey(role, hotKeys_[size_t(role)]);
}

// The outcome is only logged. Presses arrive through the portal's activated signal, which
// useDesktopShortcuts connects before it binds.
QCoro::Task<> AppModel::bindDesktopShortcuts(std::vector<GlobalShortcutsPortal::Shortcut> shortcuts)
{
    const QPointer<AppModel> self(this);
    auto binding = desktopKeys_->bind(std::move(shortcuts));
    const auto bound = co_await std::move(binding);
    if (!self)
        co_return;
    if (!bound) {
        AppLog::info(u"the desktop bound no global shortcuts"_s);
        co_return;
    }
    for (const auto& b : *bound)
        AppLog::info(u"global shortcut "_s + b.id + u": "_s + (b.trigger.isEmpty() ? u"none"_s : b.trigger));
}

void AppModel::useDesktopShortcuts(const QDBusConnection& bus)
{
    // Releases the single registrations before the portal exists; from the assignment on,
    // registerHotKeys takes the desktop path.
    unregisterHotKeys();
    desktopKeys_ = std::make_unique<GlobalShortcutsPortal>(bus);
    connect(desktopKeys_.get(), &GlobalShortcutsPortal::activated, this, [this](const QString& id) {
        for (const HotKeyRole role : hotKeyRoles)
            if (hotKeyRoleName(role) == id)
                hotKeyFired(role);
    });
    registerHotKeys();
}

bool AppModel::runHotKeyLink(const QString& link)
{
    const std::optional<QString> role = HotKeyLink::role(link);
    if (!role)
        return false;
    for (const HotKeyRole r : hotKeyRoles)
        if (hotKeyRoleName(r) == *role)
            hotKeyFired(r);
    // True says that the link was a hot key link, even if its role matched none of the names.
    return true;
}

bool AppModel::setHotKey(const HotKeyCombo& combo, HotKeyRole role)
{
    for (const HotKeyRole other : hotKeyRoles) {
        if (other != role && hotKeys_[size_t(other)] == combo) {
            // One combination cannot serve two roles: giving pause the one that mark holds is
            // refused. Registering again leaves the old combinations active even if they had been
            // released before this call.
            registerHotKeys();
            return false;
        }
    }
    // Released before the attempt, so that a combination the model itself holds, such as the
    // role's present one, does not get in its own way.
    unregisterHotKeys();
    if (desktopKeys_) {
        // The desktop decides whether it takes the combination; asked with all three again.
        publishHotKey(role, combo);
        combo.store(hotKeySettingsKey(role));
        registerHotKeys();
        return true;
    }
    // Tried before anything is published or stored, so a refusal leaves the settings as they were.
    std::unique_ptr<GlobalHotKey> registration = makeHotKey(role, combo);
    if (!registration) {
        registerHotKeys();  // the previous combinations again
        return false;
    }
    publishHotKey(role, combo);
    registrations_[size_t(role)] = std::move(registration);
    // The release above took the other roles' keys as well, so they are registered again with
    // their unchanged combinations.
    for (const HotKeyRole other : hotKeyRoles)
        if (other != role)
            registrations_[size_t(other)] = makeHotKey(other, hotKeys_[size_t(other)]);
    combo.store(hotKeySettingsKey(role));
    return true;
}

void AppModel::hotKeyFired(HotKeyRole role)
{
    // The press handler returns at once; the action runs on the next turn.
    QTimer::singleShot(0, this, [this, role] {
        // The model is the timer's context object, so a call still pending when the model is
        // destroyed is dropped and `this` stays valid here.
        switch (role) {
        case HotKeyRole::record: toggleRecording(); break;
        case HotKeyRole::mark: markHotKeyPressed(true); break;
        case HotKeyRole::pause: pausePressed(); break;
        }
    });
}

void AppModel::pausePressed()
{
    if (recorder_->isRecording())
        recorder_->togglePause();
}

// The time serves as the mark's key when the note comes back, so callers pass the value the mark
// was stored with.
void AppModel::openMarkPanel(const QString& id, double time)
{
    services_.recordPane->showMarkPanel(
        time, [self = QPointer<AppModel>(this), id, time](const QString& note, MarkKind kind) {
            if (!self)
                return;
            self->recorder_->updateMark(id, time, note, kind);
            self->raiseRevision();
        });
}

void AppModel::markHotKeyPressed(bool showNote)
{
    if (recorder_->phase() == Recorder::Phase::preparing) {
        recorder_->addMark(QString());  // kept for the recording's start, and said so
        return;
    }
    if (!recorder_->isRecording()) {
        // With no recording running, the key serves the page that has set a review marker, if
        // there is one.
        if (reviewMarker_ && reviewMarker_->mark)
            reviewMarker_->mark();
        return;
    }
    const auto current = recorder_->current();
    if (!current)
        return;
    const auto index = recorder_->addMark(QString());
    if (!index || !showNote)
        return;
    // The recorder chose the mark's time itself, so it is read back through the index that addMark
    // returned.
    const std::vector<Mark> marks = recorder_->marks();
    if (*index >= marks.size())
        return;
    openMarkPanel(current->id, marks[*index].time);
}

void AppModel::addReviewMark(const QString& id, double time)
{
    if (!SessionStore::isValidId(id))
        return;
    std::vector<Mark> marks = store_.marks(id);
    // With a mark at 12.0, a new one at 12.6 is ignored and no panel opens, while one at 13.0 is
    // added, since the distance must be below one second.
    for (const Mark& m : marks)
        if (std::abs(m.time - time) < 1.0)
            return;
    marks.push_back(Mark{time, QString(), std::nullopt});
    // Saved before the panel opens, because the panel's answer updates an existing mark by id and
    // time.
    store_.saveMarks(marks, id);
    raiseRevision();
    openMarkPanel(id, time);
}

void AppModel::updateMark(const QString& id, double time, const std::optional<QString>& note,
                          const std::optional<MarkKind>& kind)
{
    recorder_->updateMark(id, time, note, kind);
    raiseRevision();
}

void AppModel::setMarkNote(const QString& id, double time, const QString& note)
{
    updateMark(id, time, note, std::nullopt);
}

void AppModel::deleteMark(const QString& id, double time)
{
    if (recorder_->isRecording(id) || !SessionStore::isValidId(id))
        return;
    std::vector<Mark> marks = store_.marks(id);
    // The times are compared exactly: 12.3 would leave a mark at 12.34 in place, so the caller has
    // to pass the stored value.
    std::erase_if(marks, [time](const Mark& m) { return m.time == time; });
    store_.saveMarks(marks, id);
    raiseRevision();
}

std::optional<QString> AppModel::saveOutline(const QString& text, const QString& id)
{
    const auto failed = store_.saveOutline(text, id);
    // Raised whether or not the save failed; the returned text is what tells the caller of a
    // failure.
    raiseRevision();
    return failed;
}

std::optional<QString> AppModel::rename(const QString& id, const QString& title)
{
    const QString trimmed = title.trimmed();
    // A blank title, an unchanged one and an unknown recording end without a message, just as a
    // successful rename does.
    if (trimmed.isEmpty() || !SessionStore::isValidId(id))
        return std::nullopt;
    auto meta = store_.meta(id);
    if (!meta || meta->title == trimmed)
        return std::nullopt;
    meta->title = trimmed;
    // From here on languageHint takes the title into account.
    meta->titleIsAutomatic = false;
    try {
        store_.save(*meta);
    } catch (const SessionStoreError& e) {
        // The old meta.json stands whole; the caller keeps what was typed and says why.
        AppLog::error(u"rename "_s + id + u": "_s + QString::fromUtf8(e.what()));
        return tr("标题没有改成：%1").arg(e.userText());
    }
    refreshReportPage(id);
    refreshOutputs(id);
    reloadSessions();
    raiseRevision();
    return std::nullopt;
}
