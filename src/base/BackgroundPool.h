#pragma once

#include <QThreadPool>

#include <chrono>

// The pool of the app's own slow and waiting work. Qt's global pool stays free for Qt's own short
// work, which the main thread waits for (painting splits large fills and image scaling over it):
// work of ours that waits there, on a machine of two cores, stops the window painting.
QThreadPool* backgroundPool();

// Waits, up to `limit`, for the pool's work to end. Called at the end of each main, before the
// application and Qt's globals go: work still running then reaches them gone (loading the TLS
// library just as the app quit called a freed backend: "pure virtual method called").
void settleBackgroundWork(std::chrono::milliseconds limit = std::chrono::seconds(3));
