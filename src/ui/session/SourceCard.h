#pragma once

#include <QObject>
#include <QString>

Q_MOC_INCLUDE("base/RowListModel.h")

class RowListModel;
class SessionPane;

// Where a statement of the summary (or of a report or answer) comes from: the
// readable paragraph at the page's source time with one neighbour on each side.
// Shown over the bottom of the page while the source time is set, on every tab but
// the transcript; its buttons play that place, open it in the transcript, or close.
class SourceCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "原话 · <clock>".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // {clock, text, highlighted} of each paragraph listed; empty: "没有转写稿。".
    Q_PROPERTY(RowListModel* rows READ rows CONSTANT)

public:
    explicit SourceCard(SessionPane& page);

    bool shown() const { return shown_; }
    QString title() const { return title_; }
    RowListModel* rows() const { return rows_; }

    // "再听一遍": plays from the statement's time.
    Q_INVOKABLE void play();
    // "在转写稿中查看": the transcript tab at that paragraph; the card closes.
    Q_INVOKABLE void openInTranscript();
    Q_INVOKABLE void close();

    void refresh();

signals:
    void changed();

private:
    SessionPane& page_;
    bool shown_ = false;
    QString title_;
    RowListModel* rows_;
};
