// The three global hot keys, the marks they and the pages set, and two small
// edits of a recording made the same way (its outline and its title).

#include "app/model/AppModel.h"

#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "services/GlobalHotKey.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

const QString& AppModel::hotKeySettingsKey(HotKeyRole role)
{
    switch (role) {
    case HotKeyRole::record: return RecordingPrefs::Keys::recordHotKey;
    case HotKeyRole::mark: return RecordingPrefs::Keys::markHotKey;
    case HotKeyRole::pause: return RecordingPrefs::Keys::pauseHotKey;
    }
    return RecordingPrefs::Keys::recordHotKey;
}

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

void AppModel::unregisterHotKeys()
{
    for (auto& registration : registrations_)
        registration.reset();  // each gives its combination back
}

void AppModel::registerHotKeys()
{
    unregisterHotKeys();
    for (const HotKeyRole role : hotKeyRoles)
        registrations_[size_t(role)] = makeHotKey(role, hotKeys_[size_t(role)]);
}

bool AppModel::setHotKey(const HotKeyCombo& combo, HotKeyRole role)
{
    for (const HotKeyRole other : hotKeyRoles) {
        if (other != role && hotKeys_[size_t(other)] == combo) {
            registerHotKeys();
            return false;
        }
    }
    unregisterHotKeys();
    std::unique_ptr<GlobalHotKey> registration = makeHotKey(role, combo);
    if (!registration) {
        registerHotKeys();  // the previous combinations again
        return false;
    }
    publishHotKey(role, combo);
    registrations_[size_t(role)] = std::move(registration);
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
    if (!recorder_->isRecording()) {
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
    for (const Mark& m : marks)
        if (std::abs(m.time - time) < 1.0)
            return;
    marks.push_back(Mark{time, QString(), std::nullopt});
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
    std::erase_if(marks, [time](const Mark& m) { return m.time == time; });
    store_.saveMarks(marks, id);
    raiseRevision();
}

std::optional<QString> AppModel::saveOutline(const QString& text, const QString& id)
{
    const auto failed = store_.saveOutline(text, id);
    raiseRevision();
    return failed;
}

std::optional<QString> AppModel::rename(const QString& id, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !SessionStore::isValidId(id))
        return std::nullopt;
    auto meta = store_.meta(id);
    if (!meta || meta->title == trimmed)
        return std::nullopt;
    meta->title = trimmed;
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
