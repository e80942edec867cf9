#pragma once

// The fixed texts of the report page in the report's writing language: Chinese,
// Chinese in traditional characters, English, or the English text's translation
// from ReportTranslations, falling back to English.

#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct ReportLabels {
    WriteLanguage language = WriteLanguage::zh;

    // For callers that only know whether they write English.
    static WriteLanguage languageFor(bool english) { return english ? WriteLanguage::en : WriteLanguage::zh; }

    // The text of the language from a label's English and Chinese texts.
    QString pick(const QString& english, const QString& chinese) const;
    // One text already in the base language (a callout tag), adapted to the language.
    QString localized(const QString& text) const;

    QString takeaways() const;     // after the count in Chinese ("5 条精华")
    QString takeawaysNav() const;
    QString talk() const;
    QString qa() const;
    QString myMarkers() const;
    QString myMarker() const;
    QString toolsHeading() const;
    QString toolsNav() const;
    QString openHeading() const;
    QString openLede() const;
    QString search() const;
    QString allTags() const;
    QString expandAll() const;
    QString collapseAll() const;
    QString noMatch() const;
    QString showing() const;
    QString inOneLine() const;
    QString timelineHint() const;
    QString minutes() const;
    QString playHere() const;
    QString result() const;
    QString calculatorHint() const;
    QString wrapUp() const;
    QString recap() const;
    QString writtenBy() const;
    QString fromTranscript() const;
    QString disclaimer() const;
    QString promo() const;
    QString tryIt() const;
    QString sharedNotice() const;
    QString reportPage() const;
    // Labels of the page's header facts.
    QString lengthFact() const;
    QString questionsFact() const;
    QString partsFact() const;

    QString qaIntro(qsizetype count, const QStringList& segments) const;
    QString length(double seconds) const;  // "about 1.5 h", "约 3 分钟"
    QString footnote(const QDateTime& recordedAt) const;
    // A mark's kind on the page: the four known kinds in English on a non-Chinese page.
    QString markKind(const QString& kind) const;
    // A chapter number as written before its title: 十二 in Chinese, 12 elsewhere.
    QString number(qint64 n) const;

    // The Hans-Hant transform; the text unchanged when it gives nothing.
    static QString traditional(const QString& simplified);
};
