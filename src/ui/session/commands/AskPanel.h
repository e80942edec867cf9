#pragma once

#include "library/AskEntry.h"
#include "ui/session/models/PageRows.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class PageState;

// Asking the recording from its page: the ask box of the bottom bar (with its count
// of earlier questions), the quick-question card over the page, and the answer panel
// with the running or chosen answer, the earlier questions and the actions on the
// answer. Every question goes to the model's ask job; its progress, its error and
// the history come back through the model. Main thread only.
class AskPanel : public QObject {
    Q_OBJECT
    // The ask box.
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY changed)
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)  // the recording has a transcript: the box takes questions
    Q_PROPERTY(bool focused READ focused NOTIFY changed)
    Q_PROPERTY(bool keyHintShown READ keyHintShown NOTIFY changed)
    Q_PROPERTY(bool badgeShown READ badgeShown NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString badgeTip READ badgeTip NOTIFY changed)
    // The quick-question card.
    Q_PROPERTY(bool quickShown READ quickShown NOTIFY changed)
    Q_PROPERTY(PageRows* quick READ quick CONSTANT)
    Q_PROPERTY(bool quickHintShown READ quickHintShown NOTIFY changed)
    // The answer panel.
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY changed)
    Q_PROPERTY(QString panelQuestion READ panelQuestion NOTIFY changed)
    Q_PROPERTY(QString panelAnswer READ panelAnswer NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)  // shown while no answer runs
    Q_PROPERTY(PageRows* earlier READ earlier CONSTANT)
    Q_PROPERTY(bool canAnswerAgain READ canAnswerAgain NOTIFY changed)
    Q_PROPERTY(bool canSaveQuick READ canSaveQuick NOTIFY changed)

public:
    static constexpr int quickHideMs = 250;
    static constexpr int collapseKeep = 2;

    explicit AskPanel(PageState& page, QObject* parent = nullptr);

    QString question() const;
    void setQuestion(const QString& text);
    bool hasText() const { return hasText_; }
    bool focused() const;
    bool keyHintShown() const;
    bool badgeShown() const;
    int count() const { return int(history_.size()); }
    QString badgeTip() const;

    bool quickShown() const;
    PageRows* quick() { return &quick_; }
    bool quickHintShown() const;

    bool panelShown() const;
    QString panelQuestion() const;
    QString panelAnswer() const;  // runs of more than two adjacent times shortened
    bool running() const { return job_.has_value(); }
    QString status() const;
    QString error() const;
    PageRows* earlier() { return &earlier_; }
    bool canAnswerAgain() const;
    bool canSaveQuick() const;

    // The entry the panel shows: the chosen one, else the newest; none without history.
    std::optional<AskEntry> currentEntry() const;
    std::optional<size_t> currentIndex() const;

    Q_INVOKABLE void submitQuestion();
    // The ask box took or lost the keyboard.
    Q_INVOKABLE void setFocused(bool focused);
    Q_INVOKABLE void setQuickHovered(bool hovered);
    Q_INVOKABLE void chooseQuick(const QString& question);
    Q_INVOKABLE void deleteQuick(const QString& question);
    // The count badge: the panel opens on the newest answer.
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void showEntry(const QString& askedAt);
    Q_INVOKABLE void answerAgain();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void saveQuick();
    // "接着问": the ask box takes the keyboard, the panel stays.
    Q_INVOKABLE void followUp();
    Q_INVOKABLE void close();
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE bool openLink(const QString& link);
    Q_INVOKABLE void refresh();

signals:
    void changed();
    // The ask box takes the keyboard (Ctrl+J, "接着问").
    void focusRequested();

private:
    void scheduleRefresh();
    void focusChanged(bool focused);
    QString rawAnswer() const;

    PageState& page_;
    PageRows quick_;
    PageRows earlier_;
    std::vector<AskEntry> history_;
    std::optional<QString> job_;  // the running answer's text so far
    QString jobStatus_;
    std::optional<QString> error_;
    bool hasText_ = false;
    bool refreshQueued_ = false;
    quint64 focusLost_ = 0;
};
