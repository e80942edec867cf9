// The 176-language identification model of fastText (lid.176.ftz).

#include "platform/text/LanguageRecognizer.h"

#include <fasttext/fasttext.h>

#include <sstream>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class FastTextRecognizer : public LanguageRecognizer {
public:
    explicit FastTextRecognizer(const QString& path) { model_.loadModel(path.toStdString()); }

    std::vector<LanguageHypothesis> hypotheses(const QString& text, const QStringList& constraints,
                                               int limit) const override
    {
        // The model reads one line; every line break would end the text early.
        QString line = text;
        for (QChar& c : line)
            if (c == u'\n' || c == u'\r' || c == u'\t')
                c = u' ';
        std::istringstream in(line.toStdString() + '\n');
        std::vector<std::pair<fasttext::real, std::string>> predictions;
        model_.predictLine(in, predictions, -1, 0.0);
        std::vector<LanguageHypothesis> all;
        for (const auto& [probability, label] : predictions) {
            const QString code = QString::fromStdString(label).remove(u"__label__"_s);
            all.push_back({LanguageCodes::fromEngine(code, text), double(probability)});
        }
        return LanguageCodes::constrained(std::move(all), constraints, limit, true);
    }

    QString engine() const override { return u"fastText"_s; }

private:
    fasttext::FastText model_;
};

}  // namespace

std::unique_ptr<LanguageRecognizer> makeFastTextRecognizer(const QString& modelPath)
{
    try {
        return std::make_unique<FastTextRecognizer>(modelPath);
    } catch (const std::exception&) {
        return nullptr;  // not a model file: the caller falls back
    }
}
