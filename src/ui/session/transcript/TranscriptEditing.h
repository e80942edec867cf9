#pragma once

#include "app/model/AppModel.h"

#include <QObject>
#include <QString>

#include <optional>

class TranscriptTab;

// Changing the transcript by hand, one paragraph at a time: the editor open on a
// paragraph of the readable text, saving a corrected text, deleting, restoring the
// transcript's own text, merging with the next paragraph, and the page's offer to
// undo each of them for 8 s. Changes are the recording's hand
// edits, kept apart from the recognised and proofread text; the model stores them.
//
// A change the model could not store leaves the editor open with the text as
// typed and says why; an undo is offered only for a change that was stored.
class TranscriptEditing : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(double start READ start NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool edited READ edited NOTIFY changed)
    Q_PROPERTY(bool canMergeNext READ canMergeNext NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool undoShown READ undoShown NOTIFY undoChanged)
    Q_PROPERTY(QString undoLabel READ undoLabel NOTIFY undoChanged)

public:
    explicit TranscriptEditing(TranscriptTab& tab);

    bool isOpen() const;
    double start() const;
    QString text() const;
    void setText(const QString& text);
    bool edited() const;
    bool canMergeNext() const;
    QString error() const { return error_; }

    // The edit action of a paragraph's bar: its displayed text into the editor.
    void start(int paragraph);
    // Return and "保存": the corrected text; an empty one deletes the paragraph.
    Q_INVOKABLE void save();
    // Esc and "取消".
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void deleteParagraph();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void mergeNext();

    // The undo bar shows while the offer stands, its edits are still the stored ones and the transcript tab shows.
    bool undoShown() const;
    QString undoLabel() const;
    // "撤销": the hand edits before the change, stored again.
    Q_INVOKABLE void undo();

    // The stored hand edits changed, or the tab: the bar may come or go.
    void refresh();

signals:
    void changed();
    void textChanged();
    void undoChanged();

private:
    // The paragraph open in the editor among the shown ones; none when it is no longer there.
    std::optional<size_t> editedIndex() const;
    // The change stored with an undo offer; false, with the reason shown, when it was not stored.
    bool changeWithUndo(const QString& label, const AppModel::EditChange& change);
    void close();
    void fail(const QString& reason);

    TranscriptTab& tab_;
    QString error_;
};
