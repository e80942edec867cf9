#pragma once

#include <QThreadPool>

// The pool of the app's own slow and waiting work. Qt's global pool stays free for Qt's own short
// work, which the main thread waits for (painting splits large fills and image scaling over it):
// work of ours that waits there, on a machine of two cores, stops the window painting.
QThreadPool* backgroundPool();
