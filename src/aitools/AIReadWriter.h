#pragma once

#include "aitools/AIReadFile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

class AIReadSource;
struct SessionMeta;

// Keeps ai-read.json current beside every finished recording, and the readiness
// marker at the library root, while the AI tools link is on. A pass looks only at
// file stamps to decide which recordings changed; only those are read and written.
// Everything runs on the main thread; requests during a pass fold into one more pass.
class AIReadWriter : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("AIToolsEnabled");
    static constexpr int debounceMs = 3000;

    explicit AIReadWriter(QObject* parent = nullptr);

    // Made on first use and never destroyed, like the model it follows; stop() at quit.
    static AIReadWriter& shared();

    // Follows the model's changes: a pass is asked for once changes have settled for
    // the debounce time (also once after starting). A second call does nothing.
    void start(AIReadSource* model);
    // Asks for a pass; nothing while the link is off.
    void schedule(AIReadSource* model);
    // The same request on the shared writer: at launch and when the link is switched on.
    static void refresh(AIReadSource* model);
    // At quit: stops following the model, drops the pass under way (each file is
    // written whole or not at all) and refuses later requests.
    void stop();

    bool isRunning() const { return running_; }
    void setDebounce(int ms) { debounce_.setInterval(ms); }  // tests settle faster

signals:
    void passFinished(int written);
    void idle();  // the last pass asked for has ended

private:
    struct Pass {
        QPointer<AIReadSource> model;
        std::vector<SessionMeta> snapshot;
        size_t next = 0;
        int written = 0;
    };

    void beginPass(AIReadSource* model);
    void continuePass();
    bool buildOne(const SessionMeta& meta);  // true when the file was built (then the pass yields)
    void finishPass();
    void writeMarker(const QString& libraryRoot);

    QHash<QString, QString> written_;  // recording id → fingerprint of its current file
    std::optional<AIReadyMarker> lastAccess_;
    bool running_ = false;
    bool again_ = false;
    bool started_ = false;
    bool stopped_ = false;
    QMetaObject::Connection follow_;
    QTimer debounce_;
    std::optional<Pass> pass_;
};
