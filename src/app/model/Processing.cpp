/*
 * Turns a job's free status text into an index into the matching list of step names, by looking
 * for Chinese or English keywords.
 */
#include "app/model/Processing.h"

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

bool matches(const QString& status, std::initializer_list<QStringView> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](QStringView k) { return status.contains(k, Qt::CaseInsensitive); });
}

}  // namespace

QStringList Processing::summarySteps() { return {tr("保存录音、转成文字"), tr("校对转写稿"), tr("写总结")}; }

QStringList Processing::reportSteps()
{
    return {tr("准备总结"), tr("整理讲者的提纲"), tr("撰写各章和问答"), tr("补漏、通读审稿")};
}

int Processing::summaryStep(const QString& status)
{
    // Later steps are tested first, so a status with keywords of two steps counts as the later
    // one. "Writing the summary" gives 2, the third step; an unknown text gives 0.
    if (matches(status, {u"思考", u"分段整理", u"写总结", u"thinking", u"in parts", u"Writing the summary"}))
        return 2;
    if (matches(status, {u"校对", u"连接", u"Cleaning up", u"Connecting"}))
        return 1;
    return 0;
}

int Processing::reportStep(const QString& status)
{
    // The indexes must stay in line with the order of reportSteps().
    if (matches(status, {u"补漏", u"审稿", u"Filling gaps", u"reviewing"}))
        return 3;
    if (matches(status, {u"撰写", u"Writing chapters"}))
        return 2;
    if (matches(status, {u"笔记", u"提纲", u"notes", u"Outlining"}))
        return 1;
    return 0;
}
