#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// The warning shown when the user quits while work would be lost.
class QuitGuard {
    Q_DECLARE_TR_FUNCTIONS(QuitGuard)

public:
    // One line per kind of running work (saving, reports, summaries, slides),
    // joined by line feeds; nothing when none runs.
    static std::optional<QString> message(bool saving, qsizetype reports, qsizetype summaries, qsizetype slides);
};
