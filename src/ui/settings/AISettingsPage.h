#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AIToolsSection;
class LocalAISection;
class ProfileEditor;
class ProviderList;
class ProviderStore;
class SearchModelSection;
class SettingsPane;
class UnsavedQuestion;

// The AI page: the AI tools, the local AI, the search model, the "总结接口" list of
// provider profiles with its presets, and the editor of the open profile (the one
// clicked or added, else the one in use).
class AISettingsPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* tools READ toolsObject CONSTANT)
    Q_PROPERTY(QObject* localAI READ localAIObject CONSTANT)
    Q_PROPERTY(QObject* searchModel READ searchModelObject CONSTANT)
    Q_PROPERTY(QObject* profiles READ profilesObject CONSTANT)
    Q_PROPERTY(bool hasProfiles READ hasProfiles NOTIFY changed)
    Q_PROPERTY(QObject* editor READ editorObject NOTIFY editorChanged)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QObject* unsaved READ unsavedObject CONSTANT)

public:
    explicit AISettingsPage(SettingsPane& pane);
    ~AISettingsPage() override;

    AIToolsSection& tools() { return *tools_; }
    LocalAISection& localAI() { return *localAI_; }
    SearchModelSection& searchModel() { return *searchModel_; }
    ProviderList& profiles() { return *profiles_; }
    ProfileEditor* editor() const;
    bool hasProfiles() const;
    QStringList presets() const;  // the presets' names; adding index presets().size() adds "自定义…"
    const QString& notice() const { return notice_; }
    UnsavedQuestion& unsaved() { return *unsaved_; }

    // Runs `leave` once the open form has nothing unsaved: at once, or after asking.
    void leave(std::function<void()> leave);

    std::optional<QUuid> openProfileID() const;

    Q_INVOKABLE void openProfile(const QString& id);
    // A copy of the preset at that place (or, one past the presets, of the custom profile)
    // with a new id, added at the end and opened.
    Q_INVOKABLE void addProfile(int preset);
    Q_INVOKABLE void dismissNotice();

signals:
    void changed();
    void editorChanged();

private:
    QObject* toolsObject();
    QObject* localAIObject();
    QObject* searchModelObject();
    QObject* profilesObject();
    QObject* editorObject() const;
    QObject* unsavedObject() const;
    void follow();
    void makeEditor(const QUuid& id);

    SettingsPane& pane_;
    ProviderStore& store_;
    AIToolsSection* tools_;
    LocalAISection* localAI_;
    SearchModelSection* searchModel_;
    ProviderList* profiles_;
    QPointer<ProfileEditor> editor_;
    UnsavedQuestion* unsaved_;
    QString notice_;
};
