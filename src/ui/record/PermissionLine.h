#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class InputDeviceList;

// The line near the bottom of the record setup that says whether this
// computer can record what the chosen source needs: a microphone (a source of
// the sound server) always, screen capture (an X display) when the screen is
// recorded. Looked at again each time the app becomes active.
class PermissionLine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allGood READ allGood NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings NOTIFY changed)

public:
    explicit PermissionLine(InputDeviceList& mics, QObject* parent = nullptr);

    void setNeedsScreen(bool needs);
    bool needsScreen() const { return needsScreen_; }

    QStringList missing() const;  // "麦克风", then "屏幕录制"
    bool allGood() const { return missing().isEmpty(); }
    QString text() const;
    bool canOpenSettings() const;  // the sound settings mend a missing microphone
    Q_INVOKABLE void openSettings();

    // Reads both checks again; never asks the user anything.
    void refresh();
    // Stand-ins for the checks (tests).
    void setChecks(bool mic, bool screen);

    static bool screenCapturePossible();

signals:
    void changed();

private:
    InputDeviceList& mics_;
    bool needsScreen_ = false;
    bool mic_ = true;
    bool screen_ = true;
    bool fixed_ = false;
};
