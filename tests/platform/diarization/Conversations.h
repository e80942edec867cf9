#pragma once

#include "platform/diarization/SpeakerSeparator.h"

#include <QString>
#include <QStringList>

#include <vector>

// Conversations with a known answer for the speaker separation: who speaks
// when, and the sound, 16 kHz mono floats.
struct ReferenceTurn {
    double start = 0;
    double end = 0;
    int speaker = 0;
};

struct Conversation {
    std::vector<float> samples;
    std::vector<ReferenceTurn> turns;
    int speakers = 0;
    double seconds() const { return double(samples.size()) / 16000; }
};

// Three espeak-ng voices taking turns of 2 to 15 s, silence of 0.3 to 1 s
// between turns, until `seconds` are filled. The same seed gives the same talk.
Conversation espeakConversation(double seconds, unsigned seed, const QString& folder);
bool espeakAvailable();

// Steady noise over a whole conversation: its level in dB below full scale (rms).
struct Noise {
    bool pink = false; // else white
    double dbfs = -70;
};

// flite voices (say {"awb", "rms"}) taking turns of 3 to 10 s, each at −20 dBFS,
// under the noise, until `seconds` are filled; with `replies`, the next voice
// answers each turn briefly ("Yes.", "Right." …) before the turn goes on. The
// same seed gives the same talk.
Conversation fliteConversation(const QStringList& voices, double seconds, Noise noise, unsigned seed,
                               const QString& folder, bool replies = false);
// The same with each voice's pitch set: every sentence's own drawn from lowHz to highHz
// (lowHz 0: the voice's own).
struct FliteVoice {
    QString name;
    double lowHz = 0;
    double highHz = 0;
};
Conversation fliteConversation(const std::vector<FliteVoice>& voices, double seconds, Noise noise, unsigned seed,
                               const QString& folder, bool replies = false);
bool fliteAvailable();

// One flite voice saying `text` at a speech level of −20 dBFS, half a second of
// silence either side, under the noise (the same seed gives the same noise).
Conversation fliteSays(const QString& voice, const QString& text, Noise noise, unsigned seed, const QString& folder);

// A real man spelling (klettres-data's English letters, 0.22 to 0.38 s apart) and
// a flite voice taking turns of 3 to 10 s, each at −20 dBFS, under the noise;
// empty when the letters are missing. The same seed gives the same talk.
Conversation spelledConversation(const QString& fliteVoice, double seconds, Noise noise, unsigned seed,
                                 const QString& folder);

// Utterances of different people from pocketsphinx-testdata, joined into turns
// of one person each; empty when the package is missing.
Conversation recordedConversation(unsigned seed);

// One speaker's turns of a conversation in a file's time, for the voice book: the
// sound of one espeak-ng voice, `seconds` long.
Conversation espeakMonologue(int voice, double seconds, unsigned seed, const QString& folder);

struct ErrorRates {
    double missed = 0; // shares of the scored speech time
    double falseAlarm = 0;
    double confusion = 0;
    double scored = 0; // seconds of reference speech scored
    // Short replies: turns under 1.5 s between turns of others, and how many of
    // them the found speaker mapped to their own speaker has for the most part.
    int replies = 0;
    int repliesHeard = 0;
    double total() const { return missed + falseAlarm + confusion; }
};

// Diarisation error rate against the reference, with a collar (seconds) around
// each reference boundary left out, and the best one-to-one speaker mapping.
ErrorRates errorRates(const Conversation& reference, const std::vector<SpeakerSeparator::Segment>& found,
                      double collar = 0.25);

// Of each reference speaker's speech, the share that the one found speaker most
// heard in it takes; the smallest such share over the speakers.
double worstPurity(const Conversation& reference, const std::vector<SpeakerSeparator::Segment>& found);

// Writes the conversation's sound as a 16-bit mono WAV file; false when it cannot.
bool writeWav(const Conversation& talk, const QString& path);
