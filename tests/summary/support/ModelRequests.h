#pragma once

// What the tests' language model tells the requests apart by, and how it
// proofreads a block: 章三 heard right as 张三.

#include "support/ModelPeer.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

inline bool isTermPass(const ModelExchange& e) { return e.user.contains(QStringLiteral("下面是一段录音的自动识别稿")); }
inline bool isBlock(const ModelExchange& e) { return e.user.contains(QStringLiteral("请校对下面的段落。")); }

// The part of a long recording a request is for (1, 2, …); 0 for any other request.
inline int partOf(const QString& user)
{
    static const QRegularExpression head(QStringLiteral("^下面是一段长录音的第 (\\d+)/"));
    const auto m = head.match(user);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
inline int partOf(const ModelExchange& e) { return partOf(e.user); }

// The block's paragraph lines as the model corrects them (but those whose time
// is in `leaveOut`), then its term and names lines.
inline QString corrected(const QString& user, const QSet<QString>& leaveOut = {})
{
    static const QRegularExpression line(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] .*$"),
                                         QRegularExpression::MultilineOption);
    QStringList out;
    auto it = line.globalMatch(user.mid(user.indexOf(QStringLiteral("不要输出其他说明。"))));
    while (it.hasNext()) {
        const QString l = it.next().captured(0);
        if (!leaveOut.contains(l.mid(1, 8)))
            out.append(QString(l).replace(QStringLiteral("章三"), QStringLiteral("张三")));
    }
    return out.join(u'\n') + QStringLiteral("\n术语：张三\n人名：张三←章三");
}
