// Compact Language Detector 2: the recogniser when the fastText model is absent.

#include "platform/text/LanguageRecognizer.h"

#include <cstdio>  // the CLD2 header needs it first

#include <cld2/public/compact_lang_det.h>

using namespace Qt::StringLiterals;

namespace {

QString codeOf(CLD2::Language language, const QString& text)
{
    return LanguageCodes::fromEngine(QString::fromLatin1(CLD2::LanguageCode(language)), text);
}

class Cld2Recognizer : public LanguageRecognizer {
public:
    std::vector<LanguageHypothesis> hypotheses(const QString& text, const QStringList& constraints,
                                               int limit) const override
    {
        const QByteArray utf8 = text.toUtf8();
        CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
        int percents[3] = {0, 0, 0};
        int bytes = 0;
        bool reliable = false;
        CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages, percents, &bytes, &reliable);
        std::vector<LanguageHypothesis> all;
        for (int i = 0; i < 3; ++i) {
            if (languages[i] == CLD2::UNKNOWN_LANGUAGE || languages[i] == CLD2::TG_UNKNOWN_LANGUAGE || percents[i] <= 0)
                continue;
            // CLD2 gives the share of the text in each language; an unreliable call counts half.
            all.push_back({codeOf(languages[i], text), percents[i] / 100.0 * (reliable ? 1.0 : 0.5)});
        }
        return LanguageCodes::constrained(std::move(all), constraints, limit, false);
    }

    QString engine() const override { return u"CLD2"_s; }
};

}  // namespace

std::unique_ptr<LanguageRecognizer> makeCld2Recognizer() { return std::make_unique<Cld2Recognizer>(); }
