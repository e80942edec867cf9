/*
 * Proofreads a transcript with the language model in blocks and gathers the answers in `state_`,
 * which is stored under the recording's id. run() first waits for a live block, then works out
 * what is pending, may collect terms, and sends the blocks in waves. feedLive() starts a single
 * block ahead of that, with `live_` keeping it to one at a time. Both go through proofread(), so
 * run() finds live results already in the state and does not ask for them again.
 */
#include "summary/TranscriptCleaner.h"

#include "ai/AIErrorText.h"
#include "ai/NextSignal.h"
#include "base/Graphemes.h"
#include "base/Json.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "library/TranscriptTexts.h"
#include "summary/Cleanup.h"
#include "summary/SlideNotes.h"

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {


// Counts the blocks of one wave; all() resumes its waiter once every block is in.
class Wave : public QObject {
    Q_OBJECT

public:
    explicit Wave(int size) : left_(size) {}
    void done()
    {
        // The signal is queued because the wave is a local of run(): resuming run() directly would
        // destroy it while done() is still on the stack.
        if (--left_ == 0)
            QMetaObject::invokeMethod(this, [this] { emit all(); }, Qt::QueuedConnection);
    }
    bool isOver() const { return left_ == 0; }

signals:
    void all();

private:
    int left_;
};

}  // namespace

TranscriptCleaner::TranscriptCleaner(QString id, LLMClient client, SessionStore& store, Inputs inputs)
    : id_(std::move(id)), client_(std::move(client)), store_(store), inputs_(std::move(inputs))
{
    // Takes up the stored state, so paragraphs proofread earlier need not be sent again. The store
    // is held by reference and must outlive this object.
    state_ = store_.cleaned(id_).value_or(CleanupState{});
}

void TranscriptCleaner::save() { store_.saveCleaned(state_, id_); }

QCoro::Task<std::vector<TranscriptParagraph>> TranscriptCleaner::run(std::vector<TranscriptParagraph> paragraphs,
                                                                     ProgressHandler progress)
{
    auto keep = shared_from_this();  // alive until the run ends
    // A loop, because feedLive() may have started another block by the time this resumes. The
    // pending blocks are worked out only after it, or the live block's paragraphs would be sent
    // twice.
    while (live_)
        co_await nextSignal(this, &TranscriptCleaner::liveEnded);

    const auto blocks = Cleanup::blocks(Cleanup::pending(paragraphs, state_));
    // Counts start afresh for each run, and an error left by a live block is dropped.
    outcome_ = Outcome{int(blocks.size()), 0, {}};
    if (blocks.empty())
        co_return CleanupState::apply(paragraphs, state_);
    // Has to finish before the first wave, since userPrompt() puts the terms and names into each
    // block's prompt. A single block goes without it, and so does a run that already has terms.
    if (blocks.size() >= 2 && state_.terms.isEmpty()) {
        auto pass = termPass(paragraphs);
        co_await std::move(pass);
    }

    const int total = int(blocks.size());
    progress(0, total);
    int done = 0;
    for (int first = 0; first < total; first += blocksAtOnce) {
        const int size = std::min(blocksAtOnce, total - first);
        // The blocks hold pointers to `wave`, `done` and `progress` in this frame, so this turn of
        // the loop must not end before all of them are in.
        Wave wave(size);
        for (int i = first; i < first + size; ++i) {
            // The lambda captures nothing on purpose of lifetime: parameters are copied into the
            // coroutine's frame, while captures would go with the closure at the end of this turn.
            auto block = [](TranscriptCleaner* self, std::vector<TranscriptParagraph> list, Wave* w, int* count,
                            int all, ProgressHandler* report) -> QCoro::Task<> {
                auto one = self->proofread(std::move(list));
                // A block counts as failed only when none of its tries brought a reply.
                if (!co_await std::move(one))
                    ++self->outcome_.failed;
                // Failed blocks are counted as well, so the progress still reaches the total.
                ++*count;
                (*report)(*count, all);
                w->done();
            };
            // The returned task is dropped. The coroutine has already started and runs on by
            // itself, which lets the blocks of a wave overlap.
            block(this, blocks[size_t(i)], &wave, &done, total, &progress);
        }
        if (!wave.isOver())
            co_await nextSignal(&wave, &Wave::all);
    }
    co_return CleanupState::apply(paragraphs, state_);
}

QCoro::Task<> TranscriptCleaner::termPass(std::vector<TranscriptParagraph> paragraphs)
{
    const QString transcript = Transcript::stampedLines(Slides::mergedIntoParagraphs(paragraphs, store_.slides(id_)));
    const QStringList words = inputs_.vocabulary ? inputs_.vocabulary() : QStringList();
    const LLMClient llm = client_;
    try {
        auto call = llm.complete(Cleanup::systemPrompt(), Cleanup::termPrompt(transcript, words), false);
        const QString reply = co_await std::move(call);
        // Only a line labelled as the prompt asks carries terms; chatter gives none.
        if (const auto line = Cleanup::termLine(reply))
            state_.terms = Cleanup::mergeTerms({}, Cleanup::terms(*line));
        // Names are read even when the reply has no term line, and they add to the known ones,
        // whereas the terms are built from an empty list.
        state_.names = Cleanup::mergeNames(state_.names, Cleanup::names(reply));
    } catch (...) {
        // Without terms the blocks still go on; nothing is reported.
    }
}

QString TranscriptCleaner::userPrompt(const std::vector<TranscriptParagraph>& list) const
{
    const QString rules = inputs_.replacementRules ? inputs_.replacementRules() : QString();
    const QStringList words = inputs_.vocabulary ? inputs_.vocabulary() : QStringList();
    // `list` must not be empty. A block from 600 to 900 s takes the slides shown from 540 to 915
    // s.
    const auto slides = Slides::within(store_.slides(id_), list.front().start - 60, list.back().end + 15);
    return rules + Slides::cleanupNote(slides) +
           Cleanup::blockPrompt(list, state_.terms,
                                Cleanup::previousTail(state_, Cleanup::tailChars, list.front().start), words,
                                state_.names);
}

QCoro::Task<bool> TranscriptCleaner::proofread(std::vector<TranscriptParagraph> block)
{
    auto keep = shared_from_this();
    const LLMClient llm = client_;
    std::vector<TranscriptParagraph> list = std::move(block);
    bool answered = false;
    // There are two reasons for another try: a failed request repeats the same list after a pause,
    // while a reply that left paragraphs out asks at once for those alone. Both use up the same
    // number of tries.
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        if (list.empty())
            break;
        // Built anew for each try, so it includes terms and names that other blocks have added to
        // the state meanwhile.
        const QString user = userPrompt(list);
        QString reply;
        // Carries the exception out of the handler, because co_await is not allowed inside a catch
        // block and the pause below needs it.
        std::exception_ptr failure;
        try {
            auto call = llm.complete(Cleanup::systemPrompt(), user, false);
            reply = co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            outcome_.lastError = aiErrorText(failure);
            AppLog::error(u"proofreading failed for a block at "_s + Json::decimalText(list.front().start) + u"s (try "_s +
                          QString::number(attempt) + u"): "_s + outcome_.lastError);
            // The pause grows with the tries, one unit after the first and two after the second,
            // and is left out after the last.
            if (attempt < maxAttempts)
                co_await QCoro::sleepFor(retryUnit * attempt);
            continue;
        }
        // Stays true even if a later try fails, so a block answered in part is not counted as
        // failed.
        answered = true;
        const Cleanup::BlockReply read = Cleanup::readBlockReply(reply, list);
        Cleanup::merge(read.answered, read.terms, state_, list);
        // The model is noted once, and only if it really answered a paragraph.
        if (!read.answered.empty() && !state_.models.contains(llm.profile().model))
            state_.models.append(llm.profile().model);
        state_.names = Cleanup::mergeNames(state_.names, Cleanup::names(reply));
        // Saved after each reply, so finished work is kept when a later request fails.
        save();
        if (!read.missing.empty())
            AppLog::info(u"proofreading: "_s + QString::number(read.missing.size()) + u" paragraphs from "_s +
                         Json::decimalText(list.front().start) + u"s not covered (try "_s + QString::number(attempt) +
                         u")"_s);
        // When nothing is missing the list is empty and the loop ends on its next turn.
        list = read.missing;
    }
    co_return answered;
}

void TranscriptCleaner::feedLive(const std::vector<TranscriptParagraph>& paragraphs)
{
    if (live_ || paragraphs.size() < 2)
        return;
    // The last paragraph is held back until another one follows it.
    const std::vector<TranscriptParagraph> settled(paragraphs.begin(), paragraphs.end() - 1);
    const auto pending = Cleanup::pending(settled, state_);
    qsizetype characters = 0;
    for (const TranscriptParagraph& p : pending)
        characters += Graphemes::count(p.text);
    if (characters < Cleanup::liveThreshold)
        return;
    // Set before the task starts, so a further call returns at once. Only the first block is sent;
    // the others wait for a later call or for run().
    live_ = true;
    liveTask(weak_from_this(), Cleanup::blocks(pending).front());
}

QCoro::Task<> TranscriptCleaner::liveTask(std::weak_ptr<TranscriptCleaner> weak, std::vector<TranscriptParagraph> block)
{
    // Started on a later turn of the main loop, like a task of its own.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The weak pointer lets the cleaner go before the task begins; from here on `self` keeps it
    // alive.
    auto self = weak.lock();
    if (!self)
        co_return;
    auto one = self->proofread(std::move(block));
    co_await std::move(one);
    // Cleared before the signal, because run() tests the flag again when it wakes.
    self->live_ = false;
    emit self->liveEnded();
}

#include "TranscriptCleaner.moc"
