/*
 * Keeps two checks, microphone present and screen capture possible, and words them as one status
 * line. refresh updates both from the device list and the environment, on device changes and when
 * the application becomes active. missing decides what counts as lacking, and text builds on it.
 */
#include "ui/record/PermissionLine.h"

#include "core/L10n.h"
#include "recording/InputDevices.h"
#include "platform/desktop/SoundSettings.h"

#include <QGuiApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

PermissionLine::PermissionLine(InputDeviceList& mics, QObject* parent) : QObject(parent), mics_(mics)
{
    refresh();
    connect(&mics_, &InputDeviceList::devicesChanged, this, &PermissionLine::refresh);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
}

bool PermissionLine::screenCapturePossible()
{
    // A Wayland session can still offer an X display, so a set DISPLAY is enough even when the
    // platform is not xcb.
    return QGuiApplication::platformName() == u"xcb"_s || !qEnvironmentVariableIsEmpty("DISPLAY");
}

void PermissionLine::setNeedsScreen(bool needs)
{
    if (needs == needsScreen_)
        return;
    // The screen check is kept up to date even while not needed, so switching the need requires no
    // new reading.
    needsScreen_ = needs;
    emit changed();
}

void PermissionLine::refresh()
{
    // Once setChecks has set the values, device changes and activation no longer overwrite them.
    if (fixed_)
        return;
    const bool mic = !mics_.devices().empty();
    const bool screen = screenCapturePossible();
    if (mic == mic_ && screen == screen_)
        return;
    mic_ = mic;
    screen_ = screen;
    emit changed();
}

void PermissionLine::setChecks(bool mic, bool screen)
{
    fixed_ = true;
    mic_ = mic;
    screen_ = screen;
    emit changed();
}

QStringList PermissionLine::missing() const
{
    QStringList out;
    if (!mic_)
        out.append(tr("麦克风"));
    // A missing screen capture counts only when the source needs it.
    if (needsScreen_ && !screen_)
        out.append(tr("屏幕录制"));
    return out;
}

QString PermissionLine::text() const
{
    const QStringList gone = missing();
    if (gone.isEmpty())
        return needsScreen_ ? tr("麦克风和屏幕录制都能用") : tr("麦克风能用");
    // The locale's own "and" list: "麦克风和屏幕录制", "the microphone and screen recording".
    const QString list = L10n::locale().createSeparatedList(gone);
    // Reasons follow the same conditions and order as missing. With both lacking, the line reads
    // "这台电脑上用不了麦克风和屏幕录制：没找到麦克风；录屏要在 X11 桌面里运行".
    QStringList reasons;
    if (!mic_)
        reasons.append(tr("没找到麦克风"));
    if (needsScreen_ && !screen_)
        reasons.append(tr("录屏要在 X11 桌面里运行"));
    return tr("这台电脑上用不了%1：%2").arg(list, reasons.join(tr("；")));
}

// Offered only for the microphone; with just the screen missing it stays false.
bool PermissionLine::canOpenSettings() const { return !mic_ && SoundSettings::available(); }

void PermissionLine::openSettings() { SoundSettings::open(); }
