#pragma once

// The page model behind ReportHTML::page; its sections are spread over
// ReportHTML.cpp (document, head, hero, lists, footer) and ReportHTMLBlocks.cpp
// (chapters, blocks, questions).

#include "report/ReportHTML.h"
#include "report/ReportLabels.h"

namespace ReportHTML {

struct Page {
    Report r;                     // upgraded, localised, chapter ids checked
    std::vector<ReportMark> marks;  // by time
    LinkFunction link;            // empty on a shared page
    std::optional<ReportShare> share;  // site and page address checked
    WriteLanguage language = WriteLanguage::zh;
    ReportLabels labels;

    QString document() const;
    QString timeLink(std::optional<double> time) const;

    QString nav() const;
    QString hero() const;
    QString timeline() const;
    QString highlights() const;
    QString marksSection() const;
    QString chapterSection(const ReportChapter& chapter, qsizetype index) const;
    QString block(const ReportBlock& block) const;
    QString calculator(const ReportBlock& block) const;
    QString questionsSection() const;
    QString ending() const;
    QString tools() const;
    QString openPoints() const;
    QString footer() const;
    QString reportThisPage() const;

    QString dateLine() const;
    QString summaryText() const;
    qsizetype questionCount() const;
    bool hasQuestions() const { return questionCount() >= 1; }
    // Index of the chapter that owns a time; -1 without chapters.
    qsizetype owningChapter(double time) const;
    // The chapter a time is shown in: none at or after the questions' start.
    std::optional<qsizetype> chapterOf(double time) const;
    static QString colour(qsizetype index) { return QStringLiteral("c") + QString::number(index % 10); }
};

}  // namespace ReportHTML
