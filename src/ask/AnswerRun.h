#pragma once

#include "ai/LLMClient.h"
#include "library/AskEntry.h"
#include "vocabulary/ReplacementRule.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class AppModel;

// The one routine that answers a question about a recording or a series: the
// whole material in one streamed request when it fits the budget, else each part
// reduced to the lines that bear on the question first. Its effects are the job
// under `key`, the error entry, the saved entry and the revision.
struct AnswerInputs {
    LLMClient client;
    QString question;
    QString material;
    std::vector<AskEntry> earlier;
    bool english = false;
    QString citeNote;                              // appended to every user prompt
    std::function<QStringList(qint64)> parts;      // token budget → part texts
    QString key;
    QString system;
    std::function<void(const QString&)> save;      // the finished, rule-corrected answer
    std::vector<ReplacementRule> rules;
};

namespace AnswerRun {

QString partStatus(int done, int count);  // "录音较长，分段查找相关内容（done/count）…"
QCoro::Task<> run(QPointer<AppModel> model, AnswerInputs inputs);

}  // namespace AnswerRun
