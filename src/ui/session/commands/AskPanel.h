#pragma once

#include "base/NextTurn.h"
#include "base/RowListModel.h"
#include "library/AskEntry.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class SessionPane;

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
    Q_PROPERTY(RowListModel* quick READ quick CONSTANT)
    Q_PROPERTY(bool quickHintShown READ quickHintShown NOTIFY changed)
    // The answer panel.
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY changed)
    Q_PROPERTY(QString panelQuestion READ panelQuestion NOTIFY changed)
    Q_PROPERTY(QString panelAnswer READ panelAnswer NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)  // shown while no answer runs
    Q_PROPERTY(RowListModel* earlier READ earlier CONSTANT)
    Q_PROPERTY(bool canAnswerAgain READ canAnswerAgain NOTIFY changed)
    Q_PROPERTY(bool canSaveQuick READ canSaveQuick NOTIFY changed)

public:
    static constexpr int quickHideMs = 250;
    static constexpr int collapseKeep = 2;

    explicit AskPanel(SessionPane& page, QObject* parent = nullptr);

    QString question() const;
    void setQuestion(const QString& text);
    bool hasText() const { return hasText_; }
    bool focused() const;
    bool keyHintShown() const;
    bool badgeShown() const;
    int count() const { return int(history_.size()); }
    QString badgeTip() const;

    bool quickShown() const;
    RowListModel* quick() { return &quick_; }
    bool quickHintShown() const;

    bool panelShown() const;
    QString panelQuestion() const;
    QString panelAnswer() const;  // runs of more than two adjacent times shortened
    bool running() const { return job_.has_value(); }
    QString status() const;
    QString error() const;
    RowListModel* earlier() { return &earlier_; }
    bool canAnswerAgain() const;
    bool canSaveQuick() const;

    // The entry the panel shows: the chosen one, else the newest; none without history.
    std::optional<AskEntry> currentEntry() const;
    std::optional<size_t> currentIndex() const;

    Q_INVOKABLE void submitQuestion();
    // The ask box took or lost the keyboard.
    Q_INVOKABLE void setFocused(bool focused);
    // The pointer or the keyboard is in the quick-question card: it stays.
    Q_INVOKABLE void setQuickHovered(bool hovered);
    // Up in the ask box: the card's first question takes the keyboard.
    Q_INVOKABLE void enterQuick();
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
    // The ask box takes the keyboard (Ctrl+J, "接着问", Escape in the quick questions).
    void focusRequested();
    void quickFocusRequested();

private:
    void focusChanged();
    QString rawAnswer() const;

    SessionPane& page_;
    RowListModel quick_;
    RowListModel earlier_;
    std::vector<AskEntry> history_;
    qint64 historyRevision_ = -1;  // the model's revision the history was read at
    std::optional<QString> job_;  // the running answer's text so far
    QString jobStatus_;
    std::optional<QString> error_;
    bool hasText_ = false;
    quint64 focusLost_ = 0;
    NextTurn refresh_;
};
