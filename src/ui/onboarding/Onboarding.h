#pragma once

#include "ui/onboarding/PermissionList.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppModel;
class Settings;
class UnsavedQuestion;
struct ProviderProfile;

// The first-run guide: three steps (welcome, the permission list with the
// speech model, connecting an AI service), closable at any step. Made when the
// main window lays it over itself and dropped when it ends; the step lives
// only as long as the guide. `done` is the host's end action, run once.
class Onboarding : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepChanged)
    Q_PROPERTY(QString markTitle READ markTitle NOTIFY markKeyChanged)
    // The permission step's list while that step is shown; none otherwise.
    Q_PROPERTY(QObject* permissions READ permissionsObject NOTIFY stepChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectionChanged)
    Q_PROPERTY(QString connectedText READ connectedText NOTIFY connectionChanged)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)
    // The profile being connected in the AI step; none until one is added there.
    Q_PROPERTY(QObject* editor READ editorObject NOTIFY editorChanged)
    // The question before the guide ends, or another service is added, with the form unsaved.
    Q_PROPERTY(QObject* unsaved READ unsavedObject CONSTANT)

public:
    Onboarding(AppModel& model, SettingsServices services, PermissionServices permissions, QObject* parent = nullptr);
    ~Onboarding() override;

    // The step to open at: a pending "onboardResume" (removed as it is read), else
    // "onboardStep", clamped to 0…2.
    static int resumeStep(Settings& settings);
    // Whether the guide counts the profile as connected, given its stored key and
    // whether the local model is ready.
    static bool usable(const ProviderProfile& profile, const QString& key, bool localModelReady);

    int step() const { return step_; }
    QString stepText() const;
    QString markTitle() const;
    PermissionList* permissions() const { return permissions_; }
    bool connected() const { return connected_.has_value(); }
    QString connectedText() const;
    QStringList presets() const;
    ProfileEditor* editor() const { return editor_; }
    UnsavedQuestion& unsaved() { return *unsaved_; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // The end action: closing, skipping, "开始使用"; asks first when the form has changes not saved.
    Q_INVOKABLE void finish();
    // "去设置 AI 接口": the settings at their AI page, the guide ended.
    Q_INVOKABLE void openAISettings();
    // A profile from a preset (or "自定义…", the last) into the store, opened in the step's editor.
    Q_INVOKABLE void addProfile(int preset);

signals:
    void stepChanged();
    void markKeyChanged();
    void connectionChanged();
    void editorChanged();
    void done();

private:
    QObject* permissionsObject() const { return permissions_; }
    QObject* editorObject() const;
    QObject* unsavedObject() const;
    void end();
    void setStep(int step);
    void evaluate();
    QCoro::Task<> readConnection();

    AppModel& model_;
    SettingsServices services_;
    PermissionServices permissionServices_;
    int step_ = 0;
    bool finished_ = false;
    QPointer<PermissionList> permissions_;
    QPointer<ProfileEditor> editor_;
    UnsavedQuestion* unsaved_;
    struct Connected {
        QString name;
        QString model;
    };
    std::optional<Connected> connected_;
    quint64 evaluation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
