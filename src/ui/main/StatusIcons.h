#pragma once

#include <QIcon>

// The status item's three icons, drawn here so they need no image files: the
// app's mark while idle, a red dot while recording, two bars while paused.
// Each comes for light and dark panels.
namespace StatusIcons {

QIcon idle(bool darkPanel);
QIcon recording();
QIcon paused(bool darkPanel);

// Whether the desktop's panels are dark, judged by the window colour.
bool darkPanel();

}  // namespace StatusIcons
