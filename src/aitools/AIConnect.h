#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>

class AIReadSource;

// Installs the tool server orlatch-mcp into three AI assistants — the Claude desktop
// app (an extension bundle it opens), Claude Code (its own registration command, run
// in the login shell) and Codex (our table in its config.toml) — and tells, per
// assistant, whether the entry there starts exactly this copy of the tool server
// with this data root. Connecting any of them switches the AI tools link on for good.
// Main thread only; the settings' AI tools section binds to `rows`.
class AIConnect : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    enum class Tool { claudeDesktop, claudeCode, codex };
    Q_ENUM(Tool)
    static constexpr std::array<Tool, 3> allCases{Tool::claudeDesktop, Tool::claudeCode, Tool::codex};
    static QString rawValue(Tool tool);
    static std::optional<Tool> tool(const QString& rawValue);
    static QString label(Tool tool);

    struct State {
        enum Case { checking, missing, notConnected, waitingForInstall, connected, moved, failed };
        Case kind = checking;
        QString text;  // why, for failed only
        bool operator==(const State&) const = default;
        QString logText() const;  // the case's name, and the text for failed
    };
    // What the AI tools section shows for a state; empty for none.
    static QString stateText(Tool tool, const State& state);

    explicit AIConnect(QObject* parent = nullptr);
    static AIConnect& shared();

    const std::map<Tool, State>& states() const { return states_; }
    State state(Tool tool) const { return states_.at(tool); }
    const std::map<Tool, QString>& manualCommand() const { return manualCommand_; }
    const std::set<Tool>& busy() const { return busy_; }
    QVariantList rows() const;

    // The user-defaults Boolean "AIToolsEnabled"; only a connect sets it, and only to true.
    static bool isEnabled();

    Q_INVOKABLE void checkAll();
    // Codex's standing approval of the tools is written only when the user agreed to it.
    void connect(Tool tool, bool approveCodexTools = false);
    Q_INVOKABLE void connectTool(const QString& rawValue, bool approveCodexTools = false);
    // Once at launch: Codex and Claude Code entries that start another copy are written again.
    void repairMoved();
    Q_INVOKABLE QString genericConfigText() const;
    Q_INVOKABLE QString claudeCodeCommand() const;
    Q_INVOKABLE static void copyToPasteboard(const QString& text);

    // Derived afresh on every use.
    static QString serverPath();          // orlatch-mcp beside the running app
    static QStringList serverArguments(); // "--data" and the data root when the user chose one
    static QString claudeDesktopFolder(); // ~/.config/Claude
    static QString installedManifestPath();
    static QString codexHome();
    static QString codexConfigPath();
    static QString codexBackupPath(const QString& resolvedConfig);

    // The desktop extension bundle in a private folder of its own; throws FileError.
    static QString makeExtensionBundle();
    static void removeWorkFolder(const QString& bundle);

    // The AI-read writer's model, refreshed when a connect switches the link on.
    void setSource(AIReadSource* source);
    // Hands the bundle to the Claude desktop app; by default through the desktop's opener.
    std::function<bool(const QString& bundle)> openBundle;
    // Tests wait less for the installation.
    void setInstallWait(int rounds, std::chrono::milliseconds interval);

signals:
    void changed();
    void checkedAll();
    void connectFinished(AIConnect::Tool tool);
    void repaired();
    void installWaitEnded(const QString& bundle);

private:
    void setState(Tool tool, const State& state);
    void setManualCommand(Tool tool, const std::optional<QString>& command);

    QCoro::Task<> checkAllTask();
    QCoro::Task<> connectTask(Tool tool, bool approveCodexTools);
    QCoro::Task<> repairTask();
    QCoro::Task<> waitForInstall(QString bundle);

    State checkClaudeDesktop() const;
    State checkCodex() const;
    static QCoro::Task<State> checkClaudeCode();
    static QCoro::Task<bool> hasCommand(QString name);
    void connectClaudeDesktop();
    void connectCodex(bool approveTools);
    QCoro::Task<> connectClaudeCode();

    std::map<Tool, State> states_;
    std::map<Tool, QString> manualCommand_;
    std::set<Tool> busy_;
    QPointer<AIReadSource> source_;
    int installRounds_ = 90;
    std::chrono::milliseconds installInterval_{2000};
};
