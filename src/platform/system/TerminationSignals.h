#pragma once

#include <functional>

class QCoreApplication;

// SIGTERM, SIGINT and SIGHUP reach the event loop as a normal call, so the app
// can end as if the user had chosen Quit (a session logout sends SIGTERM).
namespace TerminationSignals {

// `handler` runs on the main thread, once per signal.
void onSignal(QCoreApplication& app, std::function<void()> handler);
void quitOnSignal(QCoreApplication& app);

}  // namespace TerminationSignals
