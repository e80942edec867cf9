#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

class AppModel;
class Alert;

// The page of one series: its recordings in order, the series summary and the
// questions across the series. The series' files (the lessons' summaries, the
// series summary, the questions asked) are read once per change of the files,
// when the recordings or the library's revision move; a running job's streamed
// text comes from the app model and announces only what it moves. Only the tab,
// the typed question and the question last sent live here.
class SeriesPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QVariantList headItems READ headItems NOTIFY changed)
    Q_PROPERTY(QVariantList lessons READ lessons NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // Summary tab.
    Q_PROPERTY(int missingCount READ missingCount NOTIFY changed)
    Q_PROPERTY(bool summarizingMissing READ summarizingMissing NOTIFY jobChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY jobChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY jobChanged)
    Q_PROPERTY(bool summaryRunning READ summaryRunning NOTIFY jobChanged)
    Q_PROPERTY(QString summaryStatus READ summaryStatus NOTIFY jobChanged)
    Q_PROPERTY(QString summaryStream READ summaryStream NOTIFY jobChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    // Question tab.
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY questionChanged)
    Q_PROPERTY(QString asking READ asking NOTIFY jobChanged)
    Q_PROPERTY(bool askRunning READ askRunning NOTIFY jobChanged)
    Q_PROPERTY(QString askStatus READ askStatus NOTIFY jobChanged)
    Q_PROPERTY(QString askStream READ askStream NOTIFY jobChanged)
    Q_PROPERTY(QString askError READ askError NOTIFY jobChanged)
    Q_PROPERTY(QVariantList history READ history NOTIFY changed)

public:
    SeriesPaneModel(AppModel& model, Alert& alert, QString name, QObject* parent = nullptr);

    QString name() const { return name_; }
    QString tab() const { return tab_; }
    void setTab(const QString& tab);
    QVariantList tabs() const;  // {key, label}: lessons, summary, ask
    QVariantList headItems() const;  // {symbol, text}
    QVariantList lessons() const;    // {number, id, title, oneLiner, metaLine}
    int count() const;

    int missingCount() const;
    bool summarizingMissing() const;
    bool hasSummary() const;
    bool canGenerate() const;
    QString summaryError() const;  // empty while a summary job runs
    bool summaryRunning() const;
    QString summaryStatus() const;
    QString summaryStream() const;
    QString summaryText() const;

    QString question() const { return question_; }
    void setQuestion(const QString& question);
    bool canAsk() const;
    QString asking() const { return asking_; }
    bool askRunning() const;
    QString askStatus() const;
    QString askStream() const;
    QString askError() const;  // empty while a question job runs
    QVariantList history() const;  // newest first: {question, answer}

    Q_INVOKABLE void openRecording(const QString& id);
    Q_INVOKABLE void removeFromSeries(const QString& id);
    Q_INVOKABLE void rename();
    Q_INVOKABLE void writeSummary();
    Q_INVOKABLE void summarizeMissing();
    // The field's Return and the ask button. The field keeps its text until the job has started.
    Q_INVOKABLE void send();
    Q_INVOKABLE void clearAsks();  // after the user confirms
    // Citations open their recording at the moment; time links do nothing here.
    Q_INVOKABLE bool openLink(const QString& link);

    // The rename after the prompt: a name another series has asks first and then merges.
    void renameTo(const QString& newName);

    // How often the series' files were read: once per change of the files.
    int reads() const { return reads_; }

signals:
    void changed();     // what the files say, after they were read again
    void jobChanged();  // a job's state or streamed text
    void tabChanged();
    void questionChanged();

private:
    QString key() const;
    void jobsMoved();
    void reload();  // reads the files, then announces `changed`

    AppModel& model_;
    Alert& alert_;
    QString name_;
    QString tab_ = QStringLiteral("lessons");
    QString question_;
    QString asking_;
    std::optional<QString> sent_;  // handed to the model, not yet started or refused
    bool errorSinceSent_ = false;

    // What the files said at the last read.
    QVariantList headItems_;
    QVariantList lessons_;
    int count_ = 0;
    int missingCount_ = 0;
    std::optional<QString> summary_;
    QVariantList history_;
    int reads_ = 0;
};
