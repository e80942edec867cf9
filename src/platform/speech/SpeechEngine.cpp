#include "platform/speech/SpeechEngine.h"

#include "platform/speech/PocketSphinxEngine.h"

QString SpeechResult::plainText() const
{
    QString text;
    for (const SpeechRun& run : runs)
        text += run.text;
    return text;
}

std::unique_ptr<SpeechEngine> makeSpeechEngine(const SpeechEngineSettings& settings)
{
    return std::make_unique<PocketSphinxEngine>(settings);
}
