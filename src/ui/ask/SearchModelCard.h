#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class LocalAIModel;

// The ask page's offer of the on-device search model: the download prompt
// (absent or failed), the progress row, the checking row, or nothing once the
// model is ready. It reads the model's published state and calls its download
// and pause; it keeps nothing of its own.
class SearchModelCard : public QObject {
    Q_OBJECT
    // "prompt", "progress", "checking" or "" (ready: not shown).
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    // The failure, or why no download can work now; empty for none.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    // False while no download could be used: llama-server, which runs the model, is missing.
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)

public:
    explicit SearchModelCard(LocalAIModel& model, QObject* parent = nullptr);

    // Whether llama-server is there to run the model; looked up on the system unless set.
    void setServerFound(bool found);
    bool canDownload() const { return serverFound_; }

    QString face() const;
    QString title() const;
    QString description() const;
    QString failure() const;
    QString buttonText() const;  // "下载", or "继续下载" with a partial file
    double fraction() const;
    QString progressText() const;  // "<bytes> / <full size>"

    Q_INVOKABLE void download();
    Q_INVOKABLE void pause();

signals:
    void changed();

private:
    void follow();

    QPointer<LocalAIModel> model_;
    qint64 partial_ = 0;  // read once per state change, not on each redraw
    bool serverFound_;
};
