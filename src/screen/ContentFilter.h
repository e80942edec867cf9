#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ScreenCastSession;

// What the user picked to record on the screen, as the screen picker hands it over.
struct ContentFilter {
    enum class Style { window, application, display, other };
    struct Window {
        quint32 id = 0;
        std::optional<QString> appName;  // none: the window has no owning application
        std::optional<QString> title;
        bool operator==(const Window&) const = default;
    };
    Style style = Style::other;
    std::vector<Window> windows;          // window style: the windows it includes
    std::vector<QString> applications;    // application style: the applications' names
    std::vector<quint32> displays;        // display style: the displays' ids
    // Granted by the desktop's screen cast portal (Wayland): the pictures come from it, and
    // `windows` and `displays` are empty (the desktop names neither).
    std::shared_ptr<ScreenCastSession> cast = nullptr;
    bool operator==(const ContentFilter&) const = default;
};

// One screen of the system, in the system's order.
struct SystemScreen {
    std::optional<quint32> number;  // its display id, when it tells one
    QString localizedName;
};
