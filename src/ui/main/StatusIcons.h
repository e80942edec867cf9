#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The status item's three icons, drawn here so they need no image files: the
// app's mark while idle, a red dot while recording, two bars while paused.
// Each comes for light and dark panels, drawn once and kept.
namespace StatusIcons {

QIcon idle(bool darkPanel);
QIcon recording();
QIcon paused(bool darkPanel);

// Whether the desktop's panels are dark, judged by the window colour.
bool darkPanel();

// How many pictures were drawn so far (each icon holds one per size).
int pixmapsDrawn();

// What the tray shows for the recorder. The recorder ticks many times a second;
// the tray is handed an icon only when the face changes (idle, recording or
// paused, on a light or dark panel) and a tip only when its text does.
class Face {
public:
    enum class State { idle, recording, paused };

    std::function<void(const QIcon&)> setIcon;
    std::function<void(const QString&)> setToolTip;

    void show(State state, bool darkPanel, const QString& toolTip);

private:
    std::optional<std::pair<State, bool>> face_;
    std::optional<QString> toolTip_;
};

}  // namespace StatusIcons
