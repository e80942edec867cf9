/*
 * Captures a key press for one hot key role and hands the resulting combination to the model,
 * which keeps the combinations. A capture runs from start() until stop() or apply(); in between,
 * handleKey() sorts each press into cancel, wait, hint or apply. The texts are computed from the
 * model and the capture state, so each change of either ends in the one changed() signal.
 */
#include "ui/settings/ShortcutRecorder.h"

#include "base/KeyText.h"

ShortcutRecorder::ShortcutRecorder(AppModel& model, Role role, QObject* parent)
    : QObject(parent), model_(model), role_(role)
{
    connect(&model_, &AppModel::hotKeysChanged, this, &ShortcutRecorder::followHotKeys);
}

// The recorder's own role is skipped, so pressing the combination it already has does not count as
// a conflict.
std::optional<ShortcutRecorder::Role> ShortcutRecorder::holder(const HotKeyCombo& combo) const
{
    for (const Role other : AppModel::hotKeyRoles)
        if (other != role_ && model_.hotKey(other) == combo)
            return other;
    return std::nullopt;
}

void ShortcutRecorder::followHotKeys()
{
    // A refusal that no longer holds (the other role moved to another key) is not kept on screen.
    if (refused_ && !holder(*refused_)) {
        refused_.reset();
        message_.clear();
    }
    // Sent even when no refusal was cleared, because keyText() and canRestoreDefault() read the
    // model's combinations.
    emit changed();
}

ShortcutRecorder::~ShortcutRecorder() { stop(); }

HotKeyCombo ShortcutRecorder::defaultCombo(Role role)
{
    switch (role) {
    case Role::record: return HotKeyCombo::defaultRecord;
    case Role::mark: return HotKeyCombo::defaultMark;
    case Role::pause: return HotKeyCombo::defaultPause;
    }
    return HotKeyCombo::defaultRecord;
}

QString ShortcutRecorder::comboText(const HotKeyCombo& combo) { return combo.displayText(); }

QString ShortcutRecorder::controlName() { return KeyText::name(Qt::ControlModifier); }
QString ShortcutRecorder::altName() { return KeyText::name(Qt::AltModifier); }

QString ShortcutRecorder::keyText() const
{
    return isRecording_ ? tr("请按下新的快捷键…") : comboText(model_.hotKey(role_));
}

// True during a capture even if the default is already set, since restoring it also ends the
// capture.
bool ShortcutRecorder::canRestoreDefault() const { return isRecording_ || model_.hotKey(role_) != defaultCombo(role_); }

QString ShortcutRecorder::tip() const
{
    return tr("点击后按下新的组合键，需包含 %1 或 %2；按 Esc 取消").arg(controlName(), altName());
}

QString ShortcutRecorder::label() const
{
    switch (role_) {
    case Role::record: return tr("开始 / 停止录制的快捷键");
    case Role::mark: return tr("标记重点的快捷键（录制中）");
    case Role::pause: return tr("暂停 / 继续的快捷键（录制中）");
    }
    return {};
}

void ShortcutRecorder::toggle()
{
    if (isRecording_)
        stop();
    else
        start();
}

void ShortcutRecorder::start()
{
    if (isRecording_)
        return;
    message_.clear();
    refused_.reset();
    isRecording_ = true;
    model_.unregisterHotKeys();
    emit changed();
}

void ShortcutRecorder::stop()
{
    // Makes repeated calls harmless: the destructor can call this with no capture running, and the
    // hot keys are not registered again.
    if (!isRecording_)
        return;
    isRecording_ = false;
    model_.registerHotKeys();
    emit changed();
}

bool ShortcutRecorder::handleKey(int key, int modifiers)
{
    if (!isRecording_)
        return false;
    // Tested before the modifiers are looked at, so Escape cancels even with Ctrl held.
    if (key == Qt::Key_Escape) {
        stop();
        return true;
    }
    // A modifier pressed on its own is the start of a combination, not a key of it.
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        // Taken without a message; the capture goes on until a real key arrives.
        return true;
    default: break;
    }
    const auto combo = HotKeyCombo::fromKeyPress(key, Qt::KeyboardModifiers(modifiers));
    // The capture stays on after this hint, so the user can try again at once.
    if (!combo) {
        message_ = tr("需要同时按住 %1 或 %2").arg(controlName(), altName());
        refused_.reset();
        emit changed();
        return true;
    }
    apply(*combo);
    return true;
}

void ShortcutRecorder::restoreDefault() { apply(defaultCombo(role_)); }

void ShortcutRecorder::apply(const HotKeyCombo& combo)
{
    isRecording_ = false;
    // Asked before the model is changed, so the answer describes the moment of the attempt.
    const bool taken = holder(combo).has_value();
    refused_.reset();
    if (model_.setHotKey(combo, role_)) {
        message_.clear();
    } else {
        message_ = tr("%1 无法使用（可能被系统、别的软件或另一个快捷键占用），换一个吧").arg(comboText(combo));
        // Remembered only when another role is the holder. If mark is refused Ctrl+R because
        // record has it, moving record to Ctrl+T lets followHotKeys() clear the message; a refusal
        // with another cause stays until the next attempt or capture.
        if (taken)
            refused_ = combo;
    }
    emit changed();
}
