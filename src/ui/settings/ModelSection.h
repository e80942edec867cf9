#pragma once

#include <QObject>
#include <QString>

class LocalAIModel;
class ProviderStore;
struct SettingsServices;

// A settings section over one downloadable local model: its row shows the
// model's state (a status text in a tone, a progress bar or a spinner) and the
// one action that fits it, with deleting behind a confirmation. The local AI and
// the search model differ in their texts and in what "ready" and "failed" offer.
class ModelSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)  // "secondary", "brand" or "danger"
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)  // "download", "resume", "pause", "retry", "activate" or ""
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(QString actionKind READ actionKind NOTIFY changed)
    // A download is offered but cannot be used while llama-server, which runs the model, is missing.
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(QString actionName READ actionName NOTIFY changed)  // what a screen reader says
    Q_PROPERTY(bool deletable READ deletable NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    // What stands in the way, under the row: little memory, no local server.
    Q_PROPERTY(QString note READ note NOTIFY changed)

public:
    ModelSection(LocalAIModel& model, const SettingsServices& services, QObject* parent);

    virtual QString title() const = 0;
    virtual QString footer() const = 0;
    virtual QString deleteTitle() const = 0;
    virtual QString deleteMessage() const = 0;

    QString status() const;
    QString statusTone() const;
    bool downloading() const;
    double fraction() const;
    bool verifying() const;
    QString action() const;
    QString actionLabel() const;
    QString actionKind() const;
    bool actionEnabled() const;
    QString actionName() const;
    bool deletable() const;
    bool confirmDelete() const { return confirmDelete_; }
    virtual QString note() const;

    Q_INVOKABLE void act();
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void answerDelete(bool confirmed);

signals:
    void changed();

protected:
    // The label of the first download, with the size the user is promised.
    virtual QString downloadLabel() const = 0;
    // Ready and not in use, where a model can be in use.
    virtual bool canActivate() const { return false; }
    virtual bool isInUse() const { return false; }
    virtual void activate() {}
    // After a failure: "重新下载", or the first download's offer again.
    virtual bool retriesAfterFailure() const = 0;

    LocalAIModel& model_;
    bool serverFound_ = true;

private:
    bool hasPartial() const;

    bool confirmDelete_ = false;
};
