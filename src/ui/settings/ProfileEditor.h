#pragma once

#include "ai/LLMClient.h"
#include "ai/ProviderProfile.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderStore;

// The form of one language-model service: its fields, its API key, a connection
// test with one short request, making it the one in use, deleting it. What the
// user types is a draft until "保存"; a save that fails says so and keeps the draft.
// The key field never shows a stored key, only whether one is stored.
//
// Embedding it (any page that lets the user connect a service): make one over the
// store with the profile's id (add the profile to the store first), hand it to
// ProfileEditorView's `editor`, and drop it when that profile is no longer shown.
class ProfileEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString profileID READ profileIDText CONSTANT)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QStringList kinds READ kinds CONSTANT)
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL NOTIFY changed)
    Q_PROPERTY(QString addressProblem READ addressProblem NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString contextTokens READ contextTokens WRITE setContextTokens NOTIFY changed)
    Q_PROPERTY(bool deepThinking READ deepThinking WRITE setDeepThinking NOTIFY changed)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed)
    Q_PROPERTY(bool keyChecked READ keyChecked NOTIFY changed)
    Q_PROPERTY(bool keyStored READ keyStored NOTIFY changed)
    Q_PROPERTY(bool keyRemoval READ keyRemoval NOTIFY changed)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    Q_PROPERTY(QString keyPage READ keyPage NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool justSaved READ justSaved NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY changed)
    Q_PROPERTY(bool testOk READ testOk NOTIFY changed)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)

public:
    ProfileEditor(ProviderStore& store, const QUuid& id, QObject* parent = nullptr);
    ~ProfileEditor() override;

    // The connection test's wait for a reply; web pages ("获取 Key") go here.
    void setTestLimits(const StallLimits& limits) { limits_ = limits; }
    void setOpenUrl(std::function<void(const QUrl&)> open) { openUrl_ = std::move(open); }

    const QUuid& id() const { return id_; }
    QString profileIDText() const { return ProviderProfile::idText(id_); }
    bool exists() const { return exists_; }
    QString title() const;
    QString footer() const;

    QString name() const { return draft_.name; }
    void setName(const QString& name);
    QString kind() const { return ProviderProfile::rawValue(draft_.kind); }
    void setKind(const QString& raw);
    QStringList kinds() const;
    Q_INVOKABLE static QString kindLabel(const QString& raw);
    QString baseURL() const { return draft_.baseURL; }
    void setBaseURL(const QString& url);
    QString addressProblem() const;
    QString model() const { return draft_.model; }
    void setModel(const QString& model);
    QString contextTokens() const { return contextText_; }
    void setContextTokens(const QString& text);
    bool deepThinking() const { return draft_.deepThinking; }
    void setDeepThinking(bool on);

    QString key() const { return key_; }
    void setKey(const QString& key);
    bool keyChecked() const { return keyState_ != KeyState::checking; }  // the keyring may answer late
    bool keyStored() const { return keyState_ == KeyState::stored; }
    bool keyRemoval() const { return removeKey_; }
    QString keyPlaceholder() const;
    QString keyPage() const;

    bool dirty() const;
    bool saving() const { return saving_; }
    bool justSaved() const { return justSaved_; }
    const QString& saveError() const { return saveError_; }
    bool testing() const { return testing_; }
    bool hasTestResult() const { return testResult_.has_value(); }
    bool testOk() const { return testResult_ && testResult_->ok; }
    QString testMessage() const { return testResult_ ? testResult_->message : QString(); }
    bool isActive() const;

    // The draft into the store and the key into the keyring (or the owner-only key file).
    Q_INVOKABLE void save();
    // Back to what is stored.
    Q_INVOKABLE void discard();
    // The stored key goes with the next save.
    Q_INVOKABLE void clearKey();
    // One short request with the draft and its key (the one typed, else the stored one).
    Q_INVOKABLE void test();
    Q_INVOKABLE void makeActive();
    // At once, key and all; `removed` tells which profile is in use now.
    Q_INVOKABLE void remove();
    Q_INVOKABLE void openKeyPage();

    // The text that says what the test found in a reply.
    static QString successText(const QString& reply);

signals:
    void changed();
    void saved();
    void removed(const QString& notice);
    void saveFinished();  // with or without an error
    void testFinished();

private:
    enum class KeyState { checking, stored, none };
    struct TestResult {
        bool ok = false;
        QString message;
    };

    QCoro::Task<> readKeyState();
    QCoro::Task<> runSave();
    QCoro::Task<> runTest();
    void load(const ProviderProfile& profile);
    void edited();
    void followStore();
    std::optional<ProviderProfile> stored() const;
    static QString formatTokens(qint64 tokens);

    ProviderStore& store_;
    QUuid id_;
    bool exists_ = false;
    ProviderProfile draft_;
    ProviderProfile saved_;
    QString contextText_;
    QString key_;
    KeyState keyState_ = KeyState::checking;
    bool removeKey_ = false;
    bool saving_ = false;
    bool justSaved_ = false;
    QString saveError_;
    bool testing_ = false;
    std::optional<TestResult> testResult_;
    StallLimits limits_;
    std::function<void(const QUrl&)> openUrl_;
};
