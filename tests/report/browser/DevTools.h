#pragma once

// A headless Chromium of the test's own, driven over its DevTools protocol on
// 127.0.0.1 through one WebSocket (flat sessions). It records every event.

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

#include <optional>
#include <vector>

struct DevToolsEvent {
    QString method;
    QJsonObject params;
};

class DevTools {
public:
    DevTools();
    ~DevTools();

    // Starts the browser with one blank page attached; false when it does not come up.
    bool start(const QString& program);

    // Sends a command to the page and waits for its result; nothing on an error reply or time-out.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params = {});
    // A JavaScript expression's value in the page (returned by value).
    QJsonValue evaluate(const QString& expression);
    // Waits until `expression` is true in the page.
    bool waitFor(const QString& expression, int ms = 10'000);
    bool waitForEvent(const QString& method, int ms = 10'000);

    const std::vector<DevToolsEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    std::optional<QJsonObject> send(const QString& method, const QJsonObject& params, const QString& session);

    QTemporaryDir profile_;
    QProcess browser_;
    QWebSocket socket_;
    QString session_;
    int nextId_ = 1;
    QHash<int, QJsonObject> replies_;
    std::vector<DevToolsEvent> events_;
};
