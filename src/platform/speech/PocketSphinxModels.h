#pragma once

#include <QString>

#include <memory>
#include <vector>

struct ps_decoder_s;

// The PocketSphinx models Debian ships, one per language, and the decoders
// loaded from them.
struct PocketSphinxModel {
    QString locale;         // BCP 47, the language the model hears
    QString package;        // the Debian package that installs it
    QString folder;         // under the model root
    QString acoustic;       // the acoustic model's folder, inside `folder`
    QString languageModel;  // inside `folder`
    QString dictionary;     // inside `folder`

    QString path(const QString& root, const QString& file) const;
    bool isInstalled(const QString& root) const;
};

namespace PocketSphinxModels {

const std::vector<PocketSphinxModel>& catalogue();
const PocketSphinxModel* forLocale(const QString& locale);  // exact, after normalising

// "en_us" → "en-US": hyphens, the language lower-case, a two-letter region upper-case.
QString normalised(const QString& locale);
QString systemRoot();  // where Debian puts the models

// A decoder loaded for one analysis. Each analysis loads its own (a fraction
// of a second): a decoder adapts to the channel it hears, and a recording's
// words must not depend on the recording analysed before it.
class Decoder {
public:
    // Throws SpeechError (modelUnreadable, packageMissing).
    static Decoder acquire(const QString& root, const PocketSphinxModel& model);

    Decoder() = default;
    ~Decoder();
    Decoder(Decoder&& other) noexcept;
    Decoder& operator=(Decoder&& other) noexcept;

    ps_decoder_s* get() const { return decoder_; }
    explicit operator bool() const { return decoder_ != nullptr; }
    int frameRate() const { return frameRate_; }

private:
    Decoder(ps_decoder_s* decoder, int frameRate);

    ps_decoder_s* decoder_ = nullptr;
    int frameRate_ = 100;
};

}  // namespace PocketSphinxModels
