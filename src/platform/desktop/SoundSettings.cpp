#include "platform/desktop/SoundSettings.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace SoundSettings {

QStringList command()
{
    // Each desktop's page for sound, most direct first.
    const QList<QStringList> known = {
        {u"pavucontrol"_s},
        {u"gnome-control-center"_s, u"sound"_s},
        {u"systemsettings"_s, u"kcm_pulseaudio"_s},
        {u"xfce4-pulseaudio-plugin"_s},
        {u"mate-volume-control"_s},
    };
    for (const QStringList& candidate : known)
        if (const QString program = QStandardPaths::findExecutable(candidate.first()); !program.isEmpty())
            return QStringList{program} + candidate.mid(1);
    return {};
}

bool available() { return !command().isEmpty(); }

bool open()
{
    const QStringList line = command();
    return !line.isEmpty() && QProcess::startDetached(line.first(), line.mid(1));
}

}  // namespace SoundSettings
