#pragma once

#include "ai/CancelToken.h"
#include "ai/KeyFile.h"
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
// user types is a draft until "保存", a test that connects, or "设为使用中"; a save
// that fails says so and keeps the draft. An editor that goes with a draft unsaved
// (its page left without a question) keeps it for the next editor of that profile.
// The key field never shows a stored key, only whether one is stored and where.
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
    Q_PROPERTY(QString keyPlace READ keyPlace NOTIFY changed)
    Q_PROPERTY(QString modelNote READ modelNote NOTIFY changed)
    Q_PROPERTY(bool restored READ restored NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool justSaved READ justSaved NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY changed)
    Q_PROPERTY(bool testOk READ testOk NOTIFY changed)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool confirmRemove READ confirmRemove NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
    Q_PROPERTY(QString removeMessage READ removeMessage NOTIFY changed)

public:
    ProfileEditor(ProviderStore& store, const QUuid& id, QObject* parent = nullptr);
    ~ProfileEditor() override;

    // The connection test's wait for a reply; web pages ("获取 Key") go here.
    void setTestLimits(const StallLimits& limits) { limits_ = limits; }
    void setTestTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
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
    bool keyStored() const { return keyState_ == KeyState::keyring || keyState_ == KeyState::file; }
    bool keyRemoval() const { return removeKey_; }
    QString keyPlaceholder() const;
    QString keyPage() const;
    // Where the stored key is kept, said as the user reads it; empty while none is stored.
    QString keyPlace() const;
    // Under the model field: a preset's model name Orlatch could not check.
    QString modelNote() const;
    bool restored() const { return restored_; }  // the draft an earlier editor left

    bool dirty() const;
    bool saving() const { return saving_; }
    bool justSaved() const { return justSaved_; }
    const QString& saveError() const { return saveError_; }
    bool testing() const { return testing_; }
    bool hasTestResult() const { return testResult_.has_value(); }
    bool testOk() const { return testResult_ && testResult_->ok; }
    QString testMessage() const { return testResult_ ? testResult_->message : QString(); }
    bool isActive() const;
    bool confirmRemove() const { return confirmRemove_; }
    QString removeTitle() const;
    QString removeMessage() const;

    // The draft into the store and the key into the keyring (or the owner-only key file).
    Q_INVOKABLE void save();
    // Back to what is stored.
    Q_INVOKABLE void discard();
    // The stored key goes with the next save.
    Q_INVOKABLE void clearKey();
    // One short request with the draft and its key (the one typed, else the stored one);
    // when it connects, the draft is saved. Ends at the time limit or on cancelTest().
    Q_INVOKABLE void test();
    Q_INVOKABLE void cancelTest();
    // Saves the draft first when there is one.
    Q_INVOKABLE void makeActive();
    // Asks first; on yes the profile and its key go, and `removed` tells which profile is in use now.
    Q_INVOKABLE void askRemove();
    Q_INVOKABLE void answerRemove(bool remove);
    void remove();
    Q_INVOKABLE void openKeyPage();

    // The text that says what the test found in a reply.
    static QString successText(const QString& reply);
    // What a failed test says: names the controls of this form, not of other pages.
    static QString failureText(std::exception_ptr error, const QString& baseURL);
    static QString timeLimitText(std::chrono::milliseconds limit);

signals:
    void changed();
    void saved();
    void removed(const QString& notice);
    void saveFinished();  // with or without an error
    void testFinished();

private:
    enum class KeyState { checking, keyring, file, none };
    struct TestResult {
        bool ok = false;
        QString message;
    };

    QCoro::Task<> readKeyState();
    // True once the draft and the key are stored; an error text otherwise.
    QCoro::Task<bool> runSave();
    QCoro::Task<> runTest();
    QCoro::Task<> runMakeActive();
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
    bool restored_ = false;
    bool confirmRemove_ = false;
    QString saveError_;
    bool testing_ = false;
    std::optional<TestResult> testResult_;
    CancelToken testCancel_;
    StallLimits limits_;
    std::chrono::milliseconds timeLimit_{30'000};
    std::function<void(const QUrl&)> openUrl_;
};
