#pragma once

#include "aitools/AIConnect.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

struct SettingsServices;

// The "连接 AI 工具" section: for each AI assistant the tool server's state there
// and the one action that fits it (connect, connect again, download the assistant,
// copy the terminal command), and the standard configuration for any other tool.
// States, checks and connections are AIConnect's; the section keeps only which
// copy button says "已复制" and whether Codex's standing approval is being asked.
class AIToolsSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(QString copied READ copied NOTIFY changed)
    Q_PROPERTY(bool askingCodex READ askingCodex NOTIFY changed)

public:
    // One row a tool, in the order claudeDesktop, claudeCode, codex.
    class Rows : public QAbstractListModel {
    public:
        enum Role {
            toolRole = Qt::UserRole + 1,
            titleRole,
            busyRole,
            stateTextRole,
            connectedRole,
            actionRole,  // "connect", "reconnect", "download", "copyCommand" or ""
            actionLabelRole,
            actionKindRole,
            actionTipRole,
            actionEnabledRole,
            stateTipRole,
            manualCommandRole,
        };
        explicit Rows(AIToolsSection& section);
        int rowCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;
        void refreshed();  // every row, in place

    private:
        AIToolsSection& section_;
    };

    AIToolsSection(const SettingsServices& services, QObject* parent = nullptr);

    Rows& rows() { return rows_; }
    const QString& copied() const { return copied_; }
    bool askingCodex() const { return askingCodex_; }

    QString stateText(AIConnect::Tool tool) const;
    QString action(AIConnect::Tool tool) const;
    QString actionLabel(AIConnect::Tool tool) const;

    // Checks the three assistants again (on screen, and each time the app becomes active).
    Q_INVOKABLE void refresh();
    // The row's button.
    Q_INVOKABLE void act(const QString& tool);
    // Codex asked whether it may use the tools without asking each time: 1 yes, 0 no, -1 cancelled.
    Q_INVOKABLE void answerCodex(int answer);
    Q_INVOKABLE void copyConfig();

    static const QUrl& codexDownloadPage();
    static constexpr int flashMs = 2000;

signals:
    void changed();

private:
    QObject* rowsObject() { return &rows_; }
    void flashCopied(const QString& key);

    AIConnect& connect_;
    std::function<void(const QUrl&)> openUrl_;
    std::function<void(const QString&)> copyText_;
    Rows rows_;
    QString copied_;
    bool askingCodex_ = false;
};
