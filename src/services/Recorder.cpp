/*
 * Inert bodies for a recorder that records nothing: the coroutines finish at once, no mark is
 * added and recover() returns its meta untouched; only isRecording(id) computes something, from
 * current().
 */
#include "services/Recorder.h"

bool Recorder::isRecording(const QString& id) const
{
    const auto meta = current();
    return meta && meta->id == id;
}

QCoro::Task<> Recorder::start(RecordingKind, bool, std::optional<QString>, ScreenMode, QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<> Recorder::stop() { co_return; }

std::optional<size_t> Recorder::addMark(const QString&) { return std::nullopt; }

void Recorder::updateMark(const QString&, double, const std::optional<QString>&, const std::optional<MarkKind>&) {}

QCoro::Task<SessionMeta> Recorder::recover(SessionMeta meta) { co_return meta; }
