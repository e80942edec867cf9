#pragma once

#include "ai/LLMClient.h"
#include "library/CleanupState.h"
#include "library/TranscriptParagraph.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SessionStore;

// Proofreads one recording's transcript through the language model: a term pass
// over the whole transcript when it helps, then blocks of about 1200 characters,
// four at a time, each with up to three attempts. Every answer goes into the
// recording's CleanupState and is saved to cleaned.json at once, so a later run
// does only what is still pending. While a recording is made, the live feed
// proofreads finished stretches one block at a time. Main thread only; shared
// through std::shared_ptr (the live task keeps it weakly until it starts a block).
class TranscriptCleaner : public QObject, public std::enable_shared_from_this<TranscriptCleaner> {
    Q_OBJECT

public:
    // What the user keeps at the data root, read afresh for every block.
    struct Inputs {
        std::function<QString()> replacementRules;  // the rules' prompt line, or empty
        std::function<QStringList()> vocabulary;    // the user's words
    };

    static constexpr int blocksAtOnce = 4;
    static constexpr int maxAttempts = 3;

    TranscriptCleaner(QString id, LLMClient client, SessionStore& store, Inputs inputs = {});

    const QString& id() const { return id_; }
    const LLMClient& client() const { return client_; }
    const CleanupState& state() const { return state_; }
    bool isLive() const { return live_; }

    // The pause after failed attempt n is n × this (3 s; tests shorten it).
    std::chrono::milliseconds retryUnit{3000};

    // How the last run went: its blocks, how many never got an answer, and the last failure's text.
    struct Outcome {
        int blocks = 0;
        int failed = 0;
        QString lastError;
    };
    const Outcome& lastOutcome() const { return outcome_; }

    using ProgressHandler = std::function<void(int done, int total)>;
    // Proofreads what is pending of the whole transcript's paragraphs and gives them
    // with the record applied. Never fails: problems are logged and leave paragraphs raw.
    QCoro::Task<std::vector<TranscriptParagraph>> run(std::vector<TranscriptParagraph> paragraphs,
                                                      ProgressHandler progress);
    // The paragraphs of a recording in progress; may start the live task.
    void feedLive(const std::vector<TranscriptParagraph>& paragraphs);
    // One block, until it is done or given up; false when no attempt got an answer.
    QCoro::Task<bool> proofread(std::vector<TranscriptParagraph> block);

signals:
    void liveEnded();

private:
    static QCoro::Task<> liveTask(std::weak_ptr<TranscriptCleaner> weak, std::vector<TranscriptParagraph> block);
    QCoro::Task<> termPass(std::vector<TranscriptParagraph> paragraphs);
    QString userPrompt(const std::vector<TranscriptParagraph>& list) const;
    void save();

    QString id_;
    LLMClient client_;
    SessionStore& store_;
    Inputs inputs_;
    CleanupState state_;
    bool live_ = false;
    Outcome outcome_;
};
