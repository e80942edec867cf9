#pragma once

#include "library/SessionMeta.h"

#include <QString>
#include <QStringList>

class SessionStore;

// A generated lecture of two hours in English, written into a library: about 390
// paragraphs of three recognised sentences (a new paragraph after each 3.5 s gap),
// a proofread text that reads "neural" where the recogniser heard "new ral",
// three speakers (a lecturer "Lee" who talks nearly all the time, a listener who
// asks every twentieth paragraph, and one short interjection of 2 s), marks of
// every kind, a slide every ten minutes and one after the last paragraph, and two
// pauses of the recording. The audio is two hours of silence, made once a program.
namespace TwoHour {

inline constexpr double length = 7200;
inline constexpr int sentences = 10;  // in the pool the segments take in turn

// The pool's sentences as recognised; sentence 0 carries "new ral".
const QStringList& pool();
// The lone interjection, a paragraph of its own soon after 40 minutes.
inline const QString interjection = QStringLiteral("Sorry, could you repeat that?");

struct Counts {
    int paragraphs = 0;  // raw and proofread alike
    int neural = 0;      // hits of "neural" in the proofread text ("new ral" as often in the raw one)
    int gradient = 0;    // hits of "gradient" in either
    double interjection = 0;  // the interjection's start
};

// Writes the recording into the store; `proofread` adds cleaned.json. The marks:
// 100 s key "main idea", 300 s question, 1800 s quote, 5400 s lookup
// "regularisation", 7000 s without a kind.
SessionMeta write(SessionStore& store, Counts* counts = nullptr, bool proofread = true);
// The audio file, 7200 s of silence (AAC), made on first use; empty when FFmpeg is missing.
QString audio();

}  // namespace TwoHour
