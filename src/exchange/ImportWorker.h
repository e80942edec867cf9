#pragma once

#include <QUuid>

#include <qcoro/qcorotask.h>

class AppModel;

// Turns the model's import queue, one entry after another, into transcribed
// recordings: files through MediaImport, links through LinkImport first. Main thread.
namespace ImportWorker {

// Starts the worker when none runs.
void start(AppModel& model);
// Removes the entry; a running one is stopped and its half-made recording goes to the Trash.
void cancel(AppModel& model, const QUuid& id);

}  // namespace ImportWorker
