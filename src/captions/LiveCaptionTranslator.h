#pragma once

#include "library/TranscriptSegment.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Translator;
class TranslationSession;

// Translates the newest caption lines on the device while a recording runs.
// Owned by the caption window; everything runs on the main thread. A generation
// counter makes every answer of an earlier preparation harmless.
class LiveCaptionTranslator : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { needsDownload, unsupported, idle, checking, ready, failed };
        Kind kind = Kind::idle;
        QString source;  // needsDownload and unsupported only
        QString target;
        bool operator==(const State&) const = default;
    };
    struct Pair {
        QString source;
        QString target;
        bool operator==(const Pair&) const = default;
    };

    explicit LiveCaptionTranslator(Translator& translator, QObject* parent = nullptr);
    ~LiveCaptionTranslator() override;

    const State& state() const { return state_; }
    const QMap<int, QString>& translations() const { return translations_; }
    const std::optional<Pair>& download() const { return download_; }
    const std::optional<Pair>& pair() const { return pair_; }
    const QSet<int>& busy() const { return busy_; }
    int failures() const { return failures_; }

    // Returns once the availability answer was handled (at once when nothing is to do).
    QCoro::Task<> prepare(QString source, QString target);
    void reset();
    // Sends the newest untranslated lines; the replies are applied later.
    void translate(const std::vector<TranscriptSegment>& segments);
    void requestDownload();
    void downloadFinished(const std::optional<QString>& error);

    // Opens the main window at the record page (the main window router); none in tests.
    std::function<void()> showRecordPage;
    // The caption window's current segments, for the translation after a download.
    std::function<std::vector<TranscriptSegment>()> currentSegments;

signals:
    void stateChanged();
    void translationsChanged();
    void downloadChanged();

private:
    QCoro::Task<> runBatch(std::vector<int> indices, std::vector<QString> texts, int segmentCount, int generation);
    void setState(const State& state);

    Translator& translator_;
    State state_;
    QMap<int, QString> translations_;
    std::optional<Pair> download_;
    std::shared_ptr<TranslationSession> session_;
    std::optional<Pair> pair_;
    QSet<int> busy_;
    int generation_ = 0;
    int failures_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
