#pragma once

class QQmlEngine;

// Shows the screen picker and the range panel as QML windows of `engine`
// whenever a recording's start asks for them.
namespace ScreenViews {

void install(QQmlEngine& engine);

}  // namespace ScreenViews
