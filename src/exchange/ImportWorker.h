#pragma once

#include <QUuid>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class AppModel;

// Turns the model's import queue, one entry after another, into transcribed
// recordings: files through MediaImport, links through LinkImport first. Main thread.
namespace ImportWorker {

// A yes-or-no question put to the user: its title, its text, the yes button and
// the no button; true for yes.
using Question = std::function<QCoro::Task<bool>(QString title, QString text, QString yes, QString no)>;

// Starts the worker when none runs. Before the link downloader is fetched for the
// first time the user is asked through `ask`; without one it is never fetched.
void start(AppModel& model, Question ask = {});
// Removes the entry; a running one is stopped and its half-made recording goes to the Trash.
void cancel(AppModel& model, const QUuid& id);

}  // namespace ImportWorker
