#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The sheet in which a term is added or edited: the correct spelling and the
// spellings speech recognition tends to write instead. It only collects; the
// page's `done` decides what the result means.
class WordEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY changed)
    Q_PROPERTY(QString wrongs READ wrongs WRITE setWrongs NOTIFY changed)
    Q_PROPERTY(QStringList wrongList READ wrongList NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    using Done = std::function<void(const QString& term, const QStringList& wrongs)>;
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

    // Hands the cleaned values to `done` and asks the page to close the sheet; false (and
    // nothing done) while saving is not allowed. Cancel is only the close.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void cancel() { emit closed(); }

signals:
    void changed();
    void closed();

private:
    QString title_;
    QString term_;
    QString wrongs_;
    Done done_;
};
