#pragma once

#include "library/TranscriptSegment.h"
#include "speech/LiveTranscriber.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <mutex>
#include <vector>

// Real speech with the words that were said.
struct Utterance {
    QString reference;  // lower case, no punctuation
    std::vector<qint16> samples;
};

// The LibriVox utterances of pocketsphinx-testdata; empty when the package is missing.
std::vector<Utterance> librivox();
bool usEnglishModelInstalled();

// Word error rate of a hypothesis against a reference, case and punctuation ignored.
double wordErrorRate(const QString& reference, const QString& hypothesis);

std::vector<qint16> silence(double seconds);

// What a live transcriber delivered, in order, from whichever thread.
struct Deliveries {
    struct Event {
        bool final = false;
        QString text;
        TranscriptSegment segment;
    };
    std::mutex lock;
    std::vector<Event> events;

    void attach(LiveTranscriber& transcriber);
    std::vector<Event> snapshot();
    std::vector<TranscriptSegment> finals();
    QString finalText();  // the finals' texts joined by spaces
};

// Starts, feeds the samples in 100 ms chunks (as the recorder's tick does) and finishes.
QCoro::Task<> transcribeLive(LiveTranscriber& transcriber, const std::vector<qint16>& samples);
