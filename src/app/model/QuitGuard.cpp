/*
 * Collects the warning from one flag and three counts in a fixed order, where a count matters only
 * as zero or more, so three running reports still give one line.
 */
#include "app/model/QuitGuard.h"

#include <QStringList>

std::optional<QString> QuitGuard::message(bool saving, qsizetype reports, qsizetype summaries, qsizetype slides)
{
    QStringList lines;
    if (saving)
        lines.append(tr("正在保存刚才的录制，现在退出，视频可能合不上声音。"));
    if (reports > 0)
        lines.append(tr("网页报告正在整理中，现在退出就会中断，下次要重新整理。"));
    if (summaries > 0)
        lines.append(tr("总结或校对正在生成，现在退出就会中断，下次要重新生成。"));
    if (slides > 0)
        lines.append(tr("正在从视频里提取幻灯片，现在退出就会中断，原来的截图保留，下次要重新提取。"));
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}
