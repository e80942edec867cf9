#pragma once

#include "ai/LLMClient.h"
#include "ui/onboarding/PermissionList.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AIConnect;
class AppModel;
class LocalAIModel;
class ProviderStore;
class Settings;
class SpeechEngine;
class UpdateChecker;

// What the settings pages stand on: the owners of the settings they show (the
// app's shared ones, or a test's own) and the few ways out of the app they use.
struct SettingsServices {
    Settings* settings = nullptr;  // "settingsPage" and the pages' plain settings
    ProviderStore* providers = nullptr;
    LocalAIModel* chatModel = nullptr;
    LocalAIModel* searchModel = nullptr;
    AIConnect* tools = nullptr;
    // The central model: the hot keys, the notes folder, the known voices, the recordings.
    AppModel* model = nullptr;
    SpeechEngine* speech = nullptr;  // which languages have a model, and installing one
    // The system's package manager, both called off the main thread: whether it can
    // install packages here, and installing them (blocks; throws when nobody does).
    std::function<bool()> packagesInstallable;
    std::function<void(const QStringList&)> installPackages;
    UpdateChecker* updates = nullptr;
    // How long the connection test waits for a reply: the client's own rule, and at
    // most this long in all (a person waits this long for a test, not minutes).
    StallLimits testLimits;
    std::chrono::milliseconds testTimeLimit{30'000};
    std::function<qint64()> physicalMemory;  // bytes; 0 when unknown
    std::function<bool()> localServerFound;   // llama-server is there to run the local models
    // Where web pages (http and https only) and copied texts go.
    std::function<void(const QUrl&)> openUrl;
    std::function<void(const QString&)> copyText;
    // A new mail (a mailto: link) in the user's mail program; false when none took it.
    std::function<bool(const QUrl&)> openMail;
    // Starts the app again, this run quitting by its ordinary way.
    std::function<void()> relaunch;
    // What the general page's permission list stands on (its settings: `settings` unless set).
    PermissionServices permissions;
    // The licence notices of what the app ships and links, as the build collected them.
    QString noticesFile;

    static SettingsServices standard();
};
