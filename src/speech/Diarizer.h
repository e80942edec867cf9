#pragma once

#include "library/SessionMeta.h"
#include "library/SpeakerFile.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SpeakerSeparator;

// Who spoke when in a recording, and what each speaker's voice is like as a
// vector, through the app's one speaker-separation engine. The engine we ship
// is our own classical separator: it needs no model files, so nothing is ever
// downloaded and loading it costs nothing. Every call but modelsInstalled() is
// long-running: call it off the main thread. Progress comes on the calling thread.
namespace Diarizer {

using Voices = QMap<QString, std::vector<float>>;
using Spans = QMap<QString, std::vector<TimeSpan>>;
using Progress = std::function<void(double)>;

struct Separation {
    std::vector<SpeakerTurn> turns; // sorted by start
    Voices voices;                  // one a speaker; empty when the engine gives none
};

// "Models" under the default data root, where a model-based engine would keep its files.
QString modelsFolder();
// True: the engine has no files to fetch.
bool modelsInstalled();
// Returns once the engine is loaded.
void prepare(const Progress& progress = {});
// Throws MediaError when the audio cannot be read.
Separation run(const QString& audio, const Progress& progress = {});
// One voice a speaker: the span embeddings made unit length and summed, each
// weighted by its span's length; a speaker without a usable span is left out.
// Throws MediaError when the audio cannot be read.
Voices voices(const QString& audio, const Spans& spans);

// The one loaded engine of the app: the first request loads it, the rest share it.
class Shared {
public:
    static Shared& shared();
    std::shared_ptr<const SpeakerSeparator> engine(const Progress& progress = {});

private:
    Shared() = default;
};

} // namespace Diarizer
