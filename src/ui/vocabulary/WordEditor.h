#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The sheet in which a term is added or edited: the correct spelling and the
// spellings speech recognition tends to write instead. It only collects; the
// page's `done` decides what the result means, and may refuse it with a reason,
// which the sheet then shows, staying open.
class WordEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY changed)
    Q_PROPERTY(QString wrongs READ wrongs WRITE setWrongs NOTIFY changed)
    Q_PROPERTY(QStringList wrongList READ wrongList NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString refusal READ refusal NOTIFY changed)

public:
    // The reason the result was not taken, or an empty text when it was.
    using Done = std::function<QString(const QString& term, const QStringList& wrongs)>;
    WordEditor(QString title, QString term, QString wrongs, Done done, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString term() const { return term_; }
    void setTerm(const QString& term);
    QString wrongs() const { return wrongs_; }
    void setWrongs(const QString& wrongs);

    // The misheard text cut by splitWrongs, each part trimmed of space separators
    // and tabs; empty parts dropped, repeats kept.
    static QStringList wrongListOf(const QString& text);
    QStringList wrongList() const { return wrongListOf(wrongs_); }
    QString trimmedTerm() const { return term_.trimmed(); }
    QString explanation() const;
    bool canSave() const;
    // Why the last save was refused; cleared by the next change.
    QString refusal() const { return refusal_; }

    // Hands the cleaned values to `done` and asks the page to close the sheet; false (and
    // nothing done) while saving is not allowed, and false with the sheet left open when
    // `done` refused. Cancel is only the close.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void cancel() { emit closed(); }

signals:
    void changed();
    void closed();

private:
    QString title_;
    QString term_;
    QString wrongs_;
    QString refusal_;
    Done done_;
};
