#pragma once

#include "ask/AskAllState.h"
#include "library/TranscriptParagraph.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppModel;

// The central model's operations on asking all recordings: the index
// preparation, the question, the history operations, the deep read and the
// batch check. Each works on the model's ask-all state on the main thread and
// does nothing when the model has none.
class AskAllJobs {
    Q_DECLARE_TR_FUNCTIONS(AskAllJobs)

public:
    // --- Index ------------------------------------------------------------------------
    // Returns once the index in memory is current; a call while a preparation runs
    // waits for that one.
    static QCoro::Task<> prepareAskIndex(QPointer<AppModel> model);
    // Passages for every finished recording (from memory, the stored files, or built
    // anew), then the missing vectors when they may be computed. Never fails.
    static QCoro::Task<> refreshAskIndex(QPointer<AppModel> model);
    // The search model is ready, nothing is being recorded, and no embedding of the
    // index failed in the last 600 seconds.
    static bool canUseSearchVectors(AppModel& model);
    static constexpr double vectorPauseSeconds = 600;

    // --- The question -----------------------------------------------------------------
    // Trims the question; drops it when empty or while another runs; returns at once.
    static void askAll(AppModel& model, const QString& question);
    static QCoro::Task<> runAskAll(QPointer<AppModel> model, QString question);
    static void saveAskAllEntry(AppModel& model, const AskAllEntry& entry);
    // The names of the series groups, newest series first.
    static QStringList seriesNames(const AppModel& model);

    // --- History ----------------------------------------------------------------------
    static void clearAskAll(AppModel& model);
    // Removes every entry with the entry's askedAt; saves in any case.
    static void deleteAskAllEntry(AppModel& model, const AskAllEntry& entry);

    // --- Deep read --------------------------------------------------------------------
    struct DeepReadPlan {
        std::vector<AskSource> sources;
        int calls = 0;
        // Each source's readable paragraphs, in the sources' order.
        std::vector<std::vector<TranscriptParagraph>> paragraphs;
    };
    static constexpr int deepReadLimit = 10;
    static int deepReadCount(const AppModel& model, const AskAllEntry& entry);
    // The transcripts are read off the main thread; the calls are counted for the
    // active profile's context, whose key is not needed (and not read) for that.
    static QCoro::Task<DeepReadPlan> deepReadPlan(QPointer<AppModel> model, AskAllEntry entry);
    // Returns at once, the deep read shown as running; the new answer replaces the
    // entry's, or the error is shown. The key and the transcripts are read off the main thread.
    static void deepRead(AppModel& model, const AskAllEntry& entry);
    static QString deepReadStatus(int done, int count);  // "逐条细读（done/count）…"
    static QString deepReadingText();                     // "正在读录音…"

    // --- Batch check ------------------------------------------------------------------
    // Reads the file (a JSON array of strings) and answers each question in turn into
    // "<path>.out.json"; nothing for an unreadable file.
    static void runAskAllCheck(AppModel& model, const QString& path);
    // The results file of a questions file ("<path>.out.json"), or nothing when the
    // file, with its links resolved, does not lie inside the data root.
    static std::optional<QString> checkOutputPath(const QString& path, const QString& dataRoot);

    // Status texts of the question.
    static QString gatheringText();     // "正在整理录音…"
    static QString understandingText(); // "正在理解问题…"
    static QString searchingText();     // "正在查找相关原话…"
    static QString answeringText();     // "正在回答…"
};
