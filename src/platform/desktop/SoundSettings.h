#pragma once

#include <QString>
#include <QStringList>

// The desktop's own sound settings, where a missing or muted microphone is
// put right: the first known program found on PATH.
namespace SoundSettings {

inline const QString target = QStringLiteral("sound-settings");

// The program and its arguments; empty when none is installed.
QStringList command();
bool available();
bool open();  // started detached; false when none could be started

}  // namespace SoundSettings
