#include "ask/QuickQuestions.h"

#include "base/Graphemes.h"
#include "base/Settings.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString label(const QString& question)
{
    QString text = QString(question).replace(u'\n', u' ');
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    text = text.mid(from, to - from);
    if (Graphemes::count(text) > 18)
        return Graphemes::prefix(text, 18) + u"…"_s;
    return text;
}

}  // namespace

QString QuickQuestion::id() const { return (custom ? u"c:"_s : u"b:"_s) + question; }

std::vector<QuickQuestion> QuickQuestions::builtIns()
{
    return {
        {tr("列出要点"), tr("这场录音讲了哪些要点？按时间顺序分条列出，每条带时间。"), false},
        {tr("可以照着做的"), tr("讲者建议听众具体去做哪些事？逐条写出做法和前提条件，每条带时间。"), false},
        {tr("提到的工具和网站"), tr("录音里提到了哪些工具、网站、产品、书或人名？每个说一句是在讲什么，带时间。"), false},
        {tr("数字和例子"), tr("录音里提到了哪些具体数字、数据或例子？每条说明是在讲什么，带时间。"), false},
        {tr("写一段转发"), tr("用 3 到 5 句话概括这场录音，写成可以直接转发给同事的一段话，带上最关键的一两个时间。"), false},
    };
}

std::vector<QuickQuestion> QuickQuestions::all(const QStringList& saved)
{
    std::vector<QuickQuestion> out = builtIns();
    for (const QString& q : saved)
        out.push_back({label(q), q, true});
    return out;
}

bool QuickQuestions::canAdd(const QString& question, const QStringList& saved)
{
    if (question.trimmed().isEmpty())
        return false;
    for (const QuickQuestion& item : all(saved))
        if (same(item.question, question))
            return false;
    return true;
}

QStringList QuickQuestions::add(const QString& question, const QStringList& saved)
{
    if (!canAdd(question, saved))
        return saved;
    QStringList out = saved;
    out.append(question.trimmed());
    if (out.size() > savedLimit)
        out = out.mid(out.size() - savedLimit);
    return out;
}

QStringList QuickQuestions::remove(const QString& question, const QStringList& saved)
{
    QStringList out;
    for (const QString& q : saved)
        if (!same(q, question))
            out.append(q);
    return out;
}

QStringList QuickQuestions::load(const Settings& settings) { return settings.stringList(key); }

void QuickQuestions::save(const QStringList& saved, Settings& settings)
{
    settings.set(key, QJsonArray::fromStringList(saved));
}
