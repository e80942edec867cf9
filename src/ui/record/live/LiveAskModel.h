#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class AppModel;
class RecordingController;

// Questions about what was said so far in the recording in progress: three
// ready-made ones that carry the recording time (put in when one is sent; their
// buttons stay as they are), a free question, the running answer as it streams
// in, and the stored answer, read once per change of the files. An answer shows
// under the question only once that question's answer was stored; a failed
// question shows its error and no earlier answer.
class LiveAskModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList quickLabels READ quickLabels CONSTANT)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool answering READ answering NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool showsAnswer READ showsAnswer NOTIFY changed)
    Q_PROPERTY(QString answer READ answer NOTIFY changed)
    Q_PROPERTY(QString askedLine READ askedLine NOTIFY changed)

public:
    LiveAskModel(AppModel& model, RecordingController& recorder, QString id, QObject* parent = nullptr);

    // The three ready-made questions at this elapsed time: [{label, question}].
    static QVariantList quickQuestions(double elapsed);
    static QStringList quickLabels();

    const QString& question() const { return question_; }
    void setQuestion(const QString& text);
    bool canSend() const;  // no answer running and the field holds more than blanks
    bool answering() const;
    QString status() const;
    QString error() const;
    bool showsAnswer() const { return !answer().isEmpty(); }
    // The running answer so far; else, after this view asked, the stored answer to its question.
    QString answer() const;
    QString askedLine() const;  // "问：<last question>", or empty

    // Sends the text (a ready-made question's label shows in its place).
    Q_INVOKABLE void send(const QString& text, const QString& label = QString());
    Q_INVOKABLE void sendQuestion() { send(question_); }
    // Sends the ready-made question at `index` with the time recorded by now.
    Q_INVOKABLE void sendQuick(int index);

    // How often the stored questions were read: once per change of the files after asking.
    int reads() const { return reads_; }

signals:
    void changed();

private:
    void readStored();

    AppModel& model_;
    RecordingController& recorder_;
    QString id_;
    QString question_;
    bool asked_ = false;
    QString lastQuestion_;
    // What this view sent and how long the history was then: only an entry
    // after those, for that question, is its answer.
    QString sent_;
    size_t historyBefore_ = 0;
    QString stored_;  // the stored answer to what was sent, as last read
    int reads_ = 0;
};
