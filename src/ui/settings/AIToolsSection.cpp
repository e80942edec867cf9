/*
 * Shows each AI tool as a row with its state and one button, and carries out what the button says.
 * Both the rows and act() take the button's meaning from action(), which derives it from the state
 * AIConnect holds, so label and effect agree. AIConnect's changes refresh the rows; the section
 * itself adds only two passing states, the open Codex question and the key of the text just
 * copied.
 */
#include "ui/settings/AIToolsSection.h"

#include "ui/settings/SettingsServices.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;
using Tool = AIConnect::Tool;
using State = AIConnect::State;

AIToolsSection::Rows::Rows(AIToolsSection& section) : section_(section) {}

int AIToolsSection::Rows::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(AIConnect::allCases.size());
}

QVariant AIToolsSection::Rows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(AIConnect::allCases.size()))
        return {};
    const Tool tool = AIConnect::allCases[std::size_t(index.row())];
    const AIConnect& ai = section_.connect_;
    const State state = ai.state(tool);
    const QString action = section_.action(tool);
    switch (role) {
    case toolRole: return AIConnect::rawValue(tool);
    case titleRole: return AIConnect::label(tool);
    case busyRole: return ai.busy().contains(tool);
    case stateTextRole: return section_.stateText(tool);
    case connectedRole: return state.kind == State::connected;
    case actionRole: return action;
    case actionLabelRole: return section_.actionLabel(tool);
    // Only "connect" stands out as a button; the other actions, and the empty one, are plain text.
    case actionKindRole: return action == u"connect" ? u"secondary"_s : u"text"_s;
    case actionTipRole: return action == u"copyCommand" ? AIToolsSection::tr("在终端里运行这条命令就能连上") : QString();
    case actionEnabledRole: return !ai.busy().contains(tool);
    case stateTipRole:
        if (tool == Tool::claudeDesktop && state.kind == State::missing)
            return AIToolsSection::tr("Claude 桌面版目前没有官方的 Linux 版。装了非官方的版本（有 ~/.config/Claude 文件夹）后，"
                      "这里就能连接；别的工具可以用下面的「复制配置」。");
        return section_.stateText(tool);
    case manualCommandRole: {
        // Looked up with find(), so a tool without a manual command gives an empty string and the
        // map stays as it is.
        const auto it = ai.manualCommand().find(tool);
        return it == ai.manualCommand().end() ? QString() : it->second;
    }
    default: return {};
    }
}

QHash<int, QByteArray> AIToolsSection::Rows::roleNames() const
{
    return {{toolRole, "tool"},
            {titleRole, "title"},
            {busyRole, "busy"},
            {stateTextRole, "stateText"},
            {connectedRole, "connected"},
            {actionRole, "action"},
            {actionLabelRole, "actionLabel"},
            {actionKindRole, "actionKind"},
            {actionTipRole, "actionTip"},
            {actionEnabledRole, "actionEnabled"},
            {stateTipRole, "stateTip"},
            {manualCommandRole, "manualCommand"}};
}

// The tools are a fixed set, so rows never come or go. No roles are named, which tells views that
// all of them may have changed.
void AIToolsSection::Rows::refreshed() { emit dataChanged(index(0), index(rowCount() - 1)); }

AIToolsSection::AIToolsSection(const SettingsServices& services, QObject* parent)
    : QObject(parent), connect_(*services.tools), openUrl_(services.openUrl), copyText_(services.copyText), rows_(*this)
{
    QObject::connect(&connect_, &AIConnect::changed, this, [this] { rows_.refreshed(); });
    // The cast gives null under a plain QCoreApplication, which has no application state to
    // follow; the first check below still runs.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Coming back to the app checks again, since a tool may have been installed or removed
            // meanwhile.
            if (state == Qt::ApplicationActive)
                refresh();
        });
    refresh();
}

const QUrl& AIToolsSection::codexDownloadPage()
{
    // Static, so the returned reference stays valid.
    static const QUrl page(u"https://openai.com/codex/"_s);
    return page;
}

QString AIToolsSection::stateText(Tool tool) const
{
    const State state = connect_.state(tool);
    // The desktop app is found by its settings folder: on Linux there is only an unofficial build.
    if (tool == Tool::claudeDesktop && state.kind == State::missing)
        return tr("没有官方的 Linux 版");
    return AIConnect::stateText(tool, state);
}

// The key of what the row's button does, empty for no button action. A missing tool differs by
// kind: Claude Code offers its command, Codex its download page, and the others nothing.
QString AIToolsSection::action(Tool tool) const
{
    const State state = connect_.state(tool);
    switch (state.kind) {
    case State::checking: return {};
    case State::missing:
        if (tool == Tool::claudeCode)
            return u"copyCommand"_s;
        return tool == Tool::codex ? u"download"_s : QString();
    case State::connected: return u"reconnect"_s;
    case State::notConnected:
    case State::waitingForInstall:
    case State::moved:
    case State::failed: return u"connect"_s;
    }
    return {};
}

QString AIToolsSection::actionLabel(Tool tool) const
{
    const QString a = action(tool);
    if (a == u"connect")
        return tr("连接");
    if (a == u"reconnect")
        return tr("重新连接");
    if (a == u"download")
        return tr("下载 Codex");
    // copied_ holds one key at a time, so at most one row reads as copied.
    if (a == u"copyCommand")
        return copied_ == AIConnect::rawValue(tool) ? tr("已复制") : tr("复制命令");
    return {};
}

void AIToolsSection::refresh() { connect_.checkAll(); }

void AIToolsSection::act(const QString& raw)
{
    const auto tool = AIConnect::tool(raw);
    if (!tool)
        return;
    // Worked out again at the press, so the current state decides and not the one the row was
    // drawn with.
    const QString a = action(*tool);
    if (a == u"connect" || a == u"reconnect") {
        // Nothing is connected yet: answerCodex() does that once the question is answered.
        if (*tool == Tool::codex) {
            // Whether Codex may use the tools without asking each time is the user's to say.
            askingCodex_ = true;
            emit changed();
            return;
        }
        connect_.connect(*tool);
    } else if (a == u"download") {
        if (openUrl_)
            openUrl_(codexDownloadPage());
    } else if (a == u"copyCommand") {
        if (copyText_)
            copyText_(connect_.claudeCodeCommand());
        flashCopied(raw);
    }
}

void AIToolsSection::answerCodex(int answer)
{
    // Cleared before connecting, so a repeated answer to the same question does nothing.
    if (!askingCodex_)
        return;
    askingCodex_ = false;
    emit changed();
    // A negative answer cancels. 1 connects with the permission, 0 connects without it.
    if (answer >= 0)
        connect_.connect(Tool::codex, answer == 1);
}

void AIToolsSection::copyConfig()
{
    if (copyText_)
        copyText_(connect_.genericConfigText());
    // Shares copied_ with the rows, so this press ends a row's "copied" label early.
    flashCopied(u"generic"_s);
}

void AIToolsSection::flashCopied(const QString& key)
{
    if (copied_ == key)
        return;  // a second press within the two seconds does not extend them
    copied_ = key;
    // Both are needed: changed() speaks for the section's own properties, refreshed() for the
    // labels in the rows.
    emit changed();
    rows_.refreshed();
    QTimer::singleShot(flashMs, this, [this, key] {
        // Another text may have been copied meanwhile. With A copied at 0 s and B at 1 s, A's
        // timer finds B at 2 s and leaves it; B's own clears it at 3 s.
        if (copied_ != key)
            return;
        copied_.clear();
        emit changed();
        rows_.refreshed();
    });
}
