#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class TranscriptTab;

// The translation menu of the transcript tab's toolbar: its label ("翻译", or the
// stored translation's language), the switch that shows the translation under the
// paragraphs, translating the paragraphs still missing, the target languages this
// computer can translate into, and deleting the translation. The translating is
// the model's job, on the device: Apertium for the pairs Debian packages, the
// local model server for the others; a missing pair's install is told by the job's error.
class TranscriptTranslationMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool showTranslation READ showTranslation WRITE setShowTranslation NOTIFY changed)
    // "翻译剩下的 N 段 · <language>", or "" when nothing is left.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    // [{id, title}] of the targets offered, the stored one with its check mark.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)

public:
    // The languages the computer has pairs for; asked once a page, when the menu first shows.
    using Supported = std::function<QStringList()>;

    TranscriptTranslationMenu(TranscriptTab& tab, Supported supported);

    QString label() const;
    bool hasTranslation() const;
    bool busy() const;
    bool showTranslation() const;
    void setShowTranslation(bool on);
    QString remainingText() const;
    QString sectionTitle() const;
    QVariantList languages() const;

    // The source language of the recording and the list the menu offers: the default target
    // first, then each offered target that is neither it nor the source's language.
    QString source() const;
    static QStringList languageList(const QString& source, const QString& preferred, const QStringList& targets);
    // The candidate targets the computer has, in the candidates' order; all of them when none is had.
    static QStringList availableTargets(const QStringList& supported);

    // The menu came on screen: the targets are asked for when the page has none yet.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void translateTo(const QString& target);
    Q_INVOKABLE void translateRemaining();
    Q_INVOKABLE void deleteTranslation();

    void refresh() { emit changed(); }

signals:
    void changed();

private:
    TranscriptTab& tab_;
    Supported supported_;
};
