#include "core/AutomationSwitches.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<AutomationSwitches>& sharedSwitches()
{
    static std::unique_ptr<AutomationSwitches> switches;
    return switches;
}

QStringList processArguments()
{
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

}  // namespace

AutomationSwitches& AutomationSwitches::shared()
{
    auto& switches = sharedSwitches();
    if (!switches)
        switches = std::make_unique<AutomationSwitches>(processArguments(), QProcessEnvironment::systemEnvironment());
    return *switches;
}

void AutomationSwitches::reread()
{
    sharedSwitches() = std::make_unique<AutomationSwitches>(processArguments(), QProcessEnvironment::systemEnvironment());
}

bool AutomationSwitches::isSwitchName(const QString& key)
{
    static const QRegularExpression form(u"^Kest[A-Z][A-Za-z0-9]*$"_s);
    return form.match(key).hasMatch();
}

AutomationSwitches::AutomationSwitches(const QStringList& arguments, const QProcessEnvironment& environment)
{
    for (const QString& name : environment.keys())
        if (isSwitchName(name))
            values_.insert(name, environment.value(name));
    // One token each, so that the value is never taken for a link to open.
    for (const QString& argument : arguments) {
        if (!argument.startsWith(u"--Kest"_s))
            continue;
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = argument.mid(2, equals - 2);
        if (isSwitchName(name))
            values_.insert(name, argument.mid(equals + 1));
    }
}

std::optional<QString> AutomationSwitches::string(const QString& key) const
{
    if (const auto it = values_.constFind(key); it != values_.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<bool> AutomationSwitches::boolean(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed().toLower();
    if (value == u"1"_s || value == u"true"_s || value == u"yes"_s)
        return true;
    if (value == u"0"_s || value == u"false"_s || value == u"no"_s)
        return false;
    return std::nullopt;
}

std::optional<qint64> AutomationSwitches::integer(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> AutomationSwitches::number(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}
