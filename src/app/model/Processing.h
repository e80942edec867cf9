#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The steps the recording page lists under a long job, and which of them a
// status text belongs to. The keywords stay untranslated: the English status
// texts carry the English ones.
class Processing {
    Q_DECLARE_TR_FUNCTIONS(Processing)

public:
    static QStringList summarySteps();  // 3 steps, in the interface language
    static QStringList reportSteps();   // 4 steps

    // 2 for a writing text, 1 for proofreading or connecting, else 0.
    static int summaryStep(const QString& status);
    // 3 for the final pass, 2 for the chapters, 1 for notes or the outline, else 0.
    static int reportStep(const QString& status);
};
