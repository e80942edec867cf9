/*
 * Translates the newest caption lines in small batches for one language pair at a time. prepare()
 * checks whether the pair is available and opens a session, translate() picks lines and starts
 * runBatch, and the replies land in translations_, keyed by segment index. When the pair needs a
 * download, requestDownload publishes it and downloadFinished prepares again. prepare() and
 * reset() raise generation_, and a coroutine that resumes with an older number leaves without
 * changing anything.
 */
#include "captions/LiveCaptionTranslator.h"

#include "captions/LiveCaptions.h"
#include "captions/TranslationLanguages.h"
#include "core/AppLog.h"
#include "platform/translate/Translator.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The pattern refuses spaces and other characters; a number too large for int, such as 3000000000,
// passes it but fails in toInt and gives none.
std::optional<int> wholeNumber(const QString& identifier)
{
    static const QRegularExpression form(u"^[+-]?[0-9]+$"_s);
    if (identifier.isEmpty() || !form.match(identifier).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = identifier.toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

LiveCaptionTranslator::LiveCaptionTranslator(Translator& translator, QObject* parent)
    : QObject(parent)
    , translator_(translator)
{
}

LiveCaptionTranslator::~LiveCaptionTranslator() { *alive_ = false; }

void LiveCaptionTranslator::setState(const State& state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

QCoro::Task<> LiveCaptionTranslator::prepare(QString source, QString target)
{
    // Asking again for a pair that is ready or being checked keeps its translations; in other
    // states, such as failed or needsDownload, the check runs anew.
    if (pair_ == Pair{source, target} &&
        (state_.kind == State::Kind::ready || state_.kind == State::Kind::checking))
        co_return;
    const int generation = ++generation_;
    pair_ = Pair{source, target};
    session_.reset();
    busy_.clear();
    failures_ = 0;
    // Translations are keyed only by index, so those of the former pair would show up under the
    // new one.
    if (!translations_.isEmpty()) {
        translations_.clear();
        emit translationsChanged();
    }
    if (TranslationLanguages::sameLanguage(source, target)) {
        setState({State::Kind::unsupported, source, target});
        co_return;
    }
    setState({State::Kind::checking, {}, {}});
    const std::weak_ptr<bool> alive = alive_;
    const LanguageStatus status = co_await translator_.status(source, target);
    // The order matters: generation_ may be read only once it is known that this object still
    // exists. alive_ has no other owner, so it expires together with the object.
    if (alive.expired() || generation != generation_)
        co_return;
    switch (status) {
    case LanguageStatus::installed:
        session_ = translator_.session(source, target);
        // An installed pair for which no session comes back is treated as unsupported.
        setState(session_ ? State{State::Kind::ready, {}, {}} : State{State::Kind::unsupported, source, target});
        break;
    case LanguageStatus::supported: setState({State::Kind::needsDownload, source, target}); break;
    case LanguageStatus::unsupported: setState({State::Kind::unsupported, source, target}); break;
    }
}

void LiveCaptionTranslator::reset()
{
    // Replies still under way become stale here. They return before releasing their indices, which
    // is why busy_ is emptied below.
    ++generation_;
    session_.reset();
    pair_.reset();
    busy_.clear();
    failures_ = 0;
    if (!translations_.isEmpty()) {
        translations_.clear();
        emit translationsChanged();
    }
    setState({});
    if (download_) {
        download_.reset();
        emit downloadChanged();
    }
}

void LiveCaptionTranslator::translate(const std::vector<TranscriptSegment>& segments)
{
    if (state_.kind != State::Kind::ready || !session_)
        return;
    QSet<int> translated;
    for (auto it = translations_.cbegin(); it != translations_.cend(); ++it)
        translated.insert(it.key());
    const std::vector<int> chosen = LiveCaptions::untranslated(segments, translated, busy_, 3);
    if (chosen.empty())
        return;
    std::vector<QString> texts;
    for (int i : chosen) {
        // Marked before the batch starts, so a call made before the reply does not send the same
        // line twice.
        busy_.insert(i);
        texts.push_back(segments[size_t(i)].text);  // as it stands, not trimmed
    }
    runBatch(chosen, texts, int(segments.size()), generation_);
}

QCoro::Task<> LiveCaptionTranslator::runBatch(std::vector<int> indices, std::vector<QString> texts, int segmentCount,
                                              int generation)
{
    std::vector<TranslationRequest> requests;
    // The segment index travels as the request's identifier, so replies are matched by it and not
    // by their order.
    for (size_t k = 0; k < indices.size(); ++k)
        requests.push_back({texts[k], QString::number(indices[k])});
    const std::weak_ptr<bool> alive = alive_;
    // This copy keeps the session alive through the wait even if reset() drops session_.
    const std::shared_ptr<TranslationSession> session = session_;
    std::vector<TranslationResponse> responses;
    std::optional<QString> failure;
    try {
        responses = co_await session->translations(requests);
    } catch (const TranslationError& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (alive.expired() || generation != generation_)
        co_return;
    // Released after a failure too, so the next translate() can retry lines that are still among
    // the newest three.
    for (int i : indices)
        busy_.remove(i);
    if (failure) {
        ++failures_;
        AppLog::error(u"caption translation ("_s + QString::number(failures_) + u" in a row): "_s + *failure);
        // The third failure in a row leaves the ready state, and translate() then does nothing
        // until a new prepare() succeeds. One good batch sets the count back to zero.
        if (failures_ > 2)
            setState({State::Kind::failed, {}, {}});
        co_return;
    }
    for (const TranslationResponse& r : responses)
        if (const auto index = wholeNumber(r.clientIdentifier))
            translations_.insert(*index, r.targetText.trimmed());
    failures_ = 0;
    // Keeps the last nine indices as counted when the batch was sent: with 20 segments, keys 11 to
    // 19 stay.
    const int keepFrom = std::max(0, segmentCount - 9);
    for (auto it = translations_.begin(); it != translations_.end();)
        it = it.key() < keepFrom ? translations_.erase(it) : std::next(it);
    emit translationsChanged();
}

void LiveCaptionTranslator::requestDownload()
{
    if (state_.kind != State::Kind::needsDownload)
        return;
    if (showRecordPage)
        showRecordPage();
    download_ = Pair{state_.source, state_.target};
    emit downloadChanged();
}

void LiveCaptionTranslator::downloadFinished(const std::optional<QString>& error)
{
    if (download_) {
        download_.reset();
        emit downloadChanged();
    }
    // After a reset there is no pair left to prepare again.
    if (!pair_)
        return;
    const Pair pair = *pair_;
    if (error) {
        AppLog::error(u"caption translation download "_s + pair.source + u"→"_s + pair.target + u": "_s + *error);
        return;
    }
    // prepare() would return at once for an unchanged pair that is ready or being checked;
    // clearing it forces a new check.
    pair_.reset();
    // Everything is passed as a parameter because a coroutine copies its parameters into its
    // frame, while captures would vanish with this temporary lambda.
    [](LiveCaptionTranslator* self, Pair again, std::weak_ptr<bool> alive) -> QCoro::Task<> {
        co_await self->prepare(again.source, again.target);
        if (alive.expired())
            co_return;
        if (self->state_.kind == State::Kind::ready && self->currentSegments)
            self->translate(self->currentSegments());
    }(this, pair, alive_);
}
