/*
 * Holds the interface language choice and writes it to the stored override. An empty code stands
 * for following the system and is stored as no override at all.
 */
#include "ui/settings/LanguagePicker.h"

#include "core/L10n.h"

using namespace Qt::StringLiterals;

LanguagePicker::LanguagePicker(std::function<void()> relaunch, QObject* parent)
    : QObject(parent), relaunch_(std::move(relaunch)), choice_(L10n::languageOverride().value_or(QString()))
{
    std::vector<OptionList::Entry> entries{
        {tr("跟随系统"), QString()},
        {u"English"_s, u"en"_s},
        {u"中文"_s, u"zh-Hans"_s},
    };
    // A code stored outside the app is shown as it is, so the picker says what is stored.
    if (!choice_.isEmpty() && choice_ != u"en"_s && choice_ != u"zh-Hans"_s)
        entries.push_back({choice_, choice_});
    options_.assign(std::move(entries));
    options_.select(choice_);
}

void LanguagePicker::choose(const QString& code)
{
    if (code == choice_)
        return;
    choice_ = code;
    L10n::setLanguageOverride(code.isEmpty() ? std::nullopt : std::optional(code));
    // Never reset: going back to the first choice still leaves the restart offered.
    changed_ = true;
    options_.select(choice_);
    emit changed();
}

void LanguagePicker::relaunch()
{
    if (relaunch_)
        relaunch_();
}
