/*
 * Serves the English prompt texts out of the PromptText resources. Whole texts are passed on or
 * filled with values, while single rules are cut out of system-en.txt by line position, so moving
 * lines in that resource changes what those functions return.
 */
#include "summary/EnglishPrompts.h"

#include "summary/PromptText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace EnglishPrompts {

namespace {

QStringList systemLines() { return PromptText::text(u"system-en.txt"_s).split(u'\n'); }

}  // namespace

std::optional<QString> instruction(const QString& templateID)
{
    static const QStringList ids = {u"talk"_s, u"lecture"_s, u"quotes"_s, u"actions"_s, u"qa"_s, u"meeting"_s};
    // PromptText::text stops the program on an unknown name, so other ids must be turned away
    // before the lookup.
    if (!ids.contains(templateID))
        return std::nullopt;
    return PromptText::text(u"template-"_s + templateID + u"-en.md"_s);
}

const QString& rules() { return PromptText::text(u"rules-en.txt"_s); }

const QString& speakerLabels()
{
    // value() counts from 0 and gives an empty string past the end. The result is cached so that a
    // reference can be returned.
    static const QString line = systemLines().value(2);
    return line;
}

const QString& attribution()
{
    static const QString lines = systemLines().value(4) + u'\n' + systemLines().value(5);
    return lines;
}

const QString& slideNote()
{
    static const QString line = systemLines().value(6);
    return line;
}

QString systemPrompt(const QString& languageInstruction)
{
    return PromptText::fill(PromptText::text(u"system-en.txt"_s), {{u"language"_s, languageInstruction}});
}

QString partIntro(int part, int parts, const QString& range)
{
    return PromptText::fill(PromptText::text(u"part-intro-en.txt"_s),
                            {{u"i"_s, QString::number(part)}, {u"n"_s, QString::number(parts)}, {u"range"_s, range}});
}

QString mergeIntro(int parts)
{
    return PromptText::fill(PromptText::text(u"merge-intro-en.txt"_s), {{u"n"_s, QString::number(parts)}});
}

}  // namespace EnglishPrompts
