#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Which language a text is written in, as the recogniser sees it: hypotheses
// with probabilities, most likely first. Languages are named by BCP 47 codes
// ("en", "nb", "he", "id"); Chinese comes as "zh-Hans" or "zh-Hant".
struct LanguageHypothesis {
    QString language;
    double probability = 0;
    bool operator==(const LanguageHypothesis&) const = default;
};

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;

    // At most `limit` hypotheses among `constraints` (any language when empty); the
    // probabilities are shared out among the allowed languages only. None for a text
    // the recogniser cannot place. Safe to call from any thread.
    virtual std::vector<LanguageHypothesis> hypotheses(const QString& text, const QStringList& constraints,
                                                       int limit) const = 0;
    virtual QString engine() const = 0;  // "fastText" or "CLD2"

    // fastText with lid.176.ftz when the model file is there, else CLD2; made on first use.
    static const LanguageRecognizer& shared();
    // share/orlatch/models/lid.176.ftz beside the program's bin folder, when it exists.
    static std::optional<QString> modelPath(const QString& programDir);
};

// Each engine on its own; none when the model cannot be read.
std::unique_ptr<LanguageRecognizer> makeFastTextRecognizer(const QString& modelPath);
std::unique_ptr<LanguageRecognizer> makeCld2Recognizer();

namespace LanguageCodes {
// Chinese text split by its characters: "zh-Hant" when more of them are traditional
// forms than simplified ones, else "zh-Hans".
QString chineseScript(const QString& text);
// An engine's language code as the rest of the app names it: Chinese by its
// script, "iw" as "he", "no" as "nb"; others as they are.
QString fromEngine(const QString& code, const QString& text);
// The allowed hypotheses, most likely first, at most `limit`; `share` spreads the
// probability of the dropped ones over the kept ones.
std::vector<LanguageHypothesis> constrained(std::vector<LanguageHypothesis> all, const QStringList& constraints,
                                            int limit, bool share);
}  // namespace LanguageCodes
