#pragma once

#include "library/Mark.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class TranscriptTab;
class TranscriptTranslationMenu;

Q_MOC_INCLUDE("ui/session/transcript/TranscriptTranslationMenu.h")

// The head of the transcript tab: the toolbar row (recognised or proofread text,
// the job's status or the recognition notice, the marks filter, the translation
// menu, replace everywhere, AI proofreading), the error card of the summary or
// proofreading, the translation's progress or error, and the speaker line with its
// rename dialog. Every item is worked out again on each render from the model and
// the page's state; the toolbar keeps nothing of its own.
class TranscriptToolbar : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool choiceShown READ choiceShown NOTIFY changed)
    Q_PROPERTY(bool showRaw READ showRaw WRITE setShowRaw NOTIFY changed)
    Q_PROPERTY(bool jobShown READ jobShown NOTIFY changed)
    Q_PROPERTY(QString jobStatus READ jobStatus NOTIFY changed)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY changed)
    // "showAll": the "显示全文" button; "button": "只看标记（N）"; "menu": the kinds' menu; "": none.
    Q_PROPERTY(QString marksControl READ marksControl NOTIFY changed)
    Q_PROPERTY(QString marksText READ marksText NOTIFY changed)
    // [{label, kind}]: "全部标记（N）" (kind ""), then each kind present with its count.
    Q_PROPERTY(QVariantList marksMenu READ marksMenu NOTIFY changed)
    Q_PROPERTY(bool translationShown READ translationShown NOTIFY changed)
    Q_PROPERTY(TranscriptTranslationMenu* translation READ translation CONSTANT)
    Q_PROPERTY(bool replaceShown READ replaceShown NOTIFY changed)
    Q_PROPERTY(bool proofreadShown READ proofreadShown NOTIFY changed)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY changed)
    Q_PROPERTY(bool translating READ translating NOTIFY changed)
    Q_PROPERTY(QString translatingText READ translatingText NOTIFY changed)
    Q_PROPERTY(QString translateError READ translateError NOTIFY changed)
    // The speaker line: the separation's progress, its error, or the short-speaker suggestion.
    Q_PROPERTY(QString speakerJob READ speakerJob NOTIFY changed)
    Q_PROPERTY(QString speakerError READ speakerError NOTIFY changed)
    Q_PROPERTY(QString suggestionText READ suggestionText NOTIFY changed)
    Q_PROPERTY(QString suggestionMerge READ suggestionMerge NOTIFY changed)
    // The rename dialog, open while a speaker is being renamed.
    Q_PROPERTY(bool renaming READ renaming NOTIFY renameChanged)
    Q_PROPERTY(QString speakerName READ speakerName WRITE setSpeakerName NOTIFY renameChanged)

public:
    explicit TranscriptToolbar(TranscriptTab& tab);

    bool choiceShown() const;
    bool showRaw() const;
    void setShowRaw(bool raw);
    bool jobShown() const;
    QString jobStatus() const;
    bool noticeShown() const;
    QString marksControl() const;
    QString marksText() const;
    QVariantList marksMenu() const;
    bool translationShown() const;
    TranscriptTranslationMenu* translation() const { return translation_; }
    bool replaceShown() const;
    bool proofreadShown() const;
    QString summaryError() const;
    bool translating() const;
    QString translatingText() const;
    QString translateError() const;
    QString speakerJob() const;
    QString speakerError() const;
    QString suggestionText() const;
    QString suggestionMerge() const;
    bool renaming() const;
    QString speakerName() const;
    void setSpeakerName(const QString& name);

    // "显示全文": the whole transcript, every kind.
    Q_INVOKABLE void showAll();
    // Marks only; "" keeps every kind.
    Q_INVOKABLE void onlyMarks(const QString& kind);
    // "批量替换…": the replace sheet opens with an empty find field.
    Q_INVOKABLE void openReplace();
    Q_INVOKABLE void proofread();
    Q_INVOKABLE void mergeSuggestion();
    Q_INVOKABLE void keepSuggestion();
    Q_INVOKABLE void saveRename();
    Q_INVOKABLE void cancelRename();

    // The short speaker and the main speaker of the first suggestion whose speakers both speak
    // in the shown paragraphs.
    struct Suggestion {
        QString minor;
        QString main;
    };
    std::optional<Suggestion> suggestion() const;
    // The kinds present among the marks, in the kinds' order, with their counts.
    static std::vector<std::pair<MarkKind, int>> kindsPresent(const std::vector<Mark>& marks);
    // "正在翻译… 37%": the fraction done, truncated.
    static QString translatingText(double fraction);

    void refresh();

signals:
    void changed();
    void renameChanged();

private:
    TranscriptTab& tab_;
    TranscriptTranslationMenu* translation_;
};
