#include "ui/settings/SpeechLanguageOptions.h"

#include "speech/SpeechLanguages.h"

#include <QCoreApplication>

namespace SpeechLanguageOptions {

QString withoutModelNote()
{
    return QCoreApplication::translate("SpeechLanguageOptions", "以下语言在这台电脑上还没有识别模型");
}

std::vector<OptionList::Entry> entries(const std::optional<QSet<QString>>& installed)
{
    std::vector<OptionList::Entry> out;
    const auto add = [&](const QString& id) { out.push_back({SpeechLanguages::label(id), id}); };
    const QSet<QString> have = installed.value_or(QSet<QString>());
    for (const QString& id : SpeechLanguages::all())
        if (have.contains(id))
            add(id);
    bool noted = !installed;  // the first note only once the machine was looked at
    for (const QString& id : SpeechLanguages::transcriberLocales()) {
        if (have.contains(id))
            continue;
        if (!noted) {
            out.push_back({withoutModelNote(), {}, true});
            noted = true;
        }
        add(id);
    }
    bool dictationNoted = false;
    for (const QString& id : SpeechLanguages::dictationLocales()) {
        if (have.contains(id))
            continue;
        if (!dictationNoted) {
            out.push_back({SpeechLanguages::unpunctuatedNote(), {}, true});
            dictationNoted = true;
        }
        add(id);
    }
    return out;
}

}  // namespace SpeechLanguageOptions
