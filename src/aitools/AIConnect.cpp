#include "aitools/AIConnect.h"

#include "aitools/AIConnectFiles.h"
#include "aitools/AIReadSource.h"
#include "aitools/AIReadWriter.h"
#include "aitools/Shell.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariantMap>

#include <qcoro/qcorotimer.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double commandTimeout = 30;

bool desktopOpen(const QString& bundle)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    return !opener.isEmpty() && QProcess::startDetached(opener, {bundle});
}

struct ReadText {
    std::optional<QString> text;  // none: the file is there but does not read as UTF-8 text
    QString problem;
};

// A file that does not exist reads as the empty text.
ReadText readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {QString(), {}};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError())
        return {std::nullopt, AIConnect::tr("文件不是 UTF-8 文本")};
    return {text, {}};
}

// A linked file is edited where it really lies.
QString resolvedPath(const QString& path)
{
    QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())
        return info.symLinkTarget();
    return info.absoluteFilePath();
}

mode_t permissionsOf(const QString& path, mode_t fallback)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return fallback;
    return st.st_mode & 07777;
}

QString lastLineTail(const std::optional<Shell::Output>& out)
{
    if (!out)
        return {};
    const QStringList lines = out->text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().right(160);
}

}  // namespace

QString AIConnect::rawValue(Tool tool)
{
    switch (tool) {
    case Tool::claudeDesktop: return u"claudeDesktop"_s;
    case Tool::claudeCode: return u"claudeCode"_s;
    case Tool::codex: return u"codex"_s;
    }
    return {};
}

std::optional<AIConnect::Tool> AIConnect::tool(const QString& raw)
{
    for (Tool t : allCases) {
        if (rawValue(t) == raw)
            return t;
    }
    return std::nullopt;
}

QString AIConnect::label(Tool tool)
{
    switch (tool) {
    case Tool::claudeDesktop: return tr("Claude 桌面版");
    case Tool::claudeCode: return u"Claude Code"_s;
    case Tool::codex: return u"Codex"_s;
    }
    return {};
}

QString AIConnect::State::logText() const
{
    switch (kind) {
    case checking: return u"checking"_s;
    case missing: return u"missing"_s;
    case notConnected: return u"notConnected"_s;
    case waitingForInstall: return u"waitingForInstall"_s;
    case connected: return u"connected"_s;
    case moved: return u"moved"_s;
    case failed: return u"failed: "_s + text;
    }
    return {};
}

QString AIConnect::stateText(Tool tool, const State& state)
{
    switch (state.kind) {
    case State::checking:
    case State::notConnected: return {};
    case State::missing: return tool == Tool::claudeCode ? tr("没找到 claude 命令") : tr("这台电脑上没有装");
    case State::waitingForInstall: return tr("在 Claude 里点「安装」");
    case State::connected: return tr("已连接");
    case State::moved: return tr("Orlatch 换了位置，需要重新连接");
    case State::failed: return state.text.isEmpty() ? tr("没连上") : tr("没连上：") + state.text;
    }
    return {};
}

AIConnect::AIConnect(QObject* parent) : QObject(parent), openBundle(desktopOpen)
{
    for (Tool t : allCases)
        states_[t] = State{};
}

AIConnect& AIConnect::shared()
{
    static auto* instance = new AIConnect();
    return *instance;
}

QVariantList AIConnect::rows() const
{
    QVariantList out;
    for (Tool t : allCases) {
        const State& s = states_.at(t);
        const auto manual = manualCommand_.find(t);
        out.append(QVariantMap{
            {u"tool"_s, rawValue(t)},
            {u"label"_s, label(t)},
            {u"state"_s, s.kind == State::failed ? u"failed"_s : s.logText()},
            {u"text"_s, stateText(t, s)},
            {u"busy"_s, busy_.contains(t)},
            {u"manualCommand"_s, manual == manualCommand_.end() ? QString() : manual->second},
            {u"connectLabel"_s, s.kind == State::connected ? tr("重新连接") : tr("连接")},
        });
    }
    return out;
}

bool AIConnect::isEnabled() { return Settings::standard().boolValue(AIReadWriter::enabledKey, false); }

void AIConnect::setState(Tool tool, const State& state)
{
    if (states_[tool] == state)
        return;
    states_[tool] = state;
    emit changed();
}

void AIConnect::setManualCommand(Tool tool, const std::optional<QString>& command)
{
    const auto it = manualCommand_.find(tool);
    if (!command) {
        if (it == manualCommand_.end())
            return;
        manualCommand_.erase(it);
    } else {
        if (it != manualCommand_.end() && it->second == *command)
            return;
        manualCommand_[tool] = *command;
    }
    emit changed();
}

void AIConnect::setSource(AIReadSource* source) { source_ = source; }

void AIConnect::setInstallWait(int rounds, std::chrono::milliseconds interval)
{
    installRounds_ = rounds;
    installInterval_ = interval;
}

QString AIConnect::serverPath() { return QCoreApplication::applicationDirPath() + u"/orlatch-mcp"_s; }

QStringList AIConnect::serverArguments()
{
    if (!AppPaths::isCustomRoot())
        return {};
    return {u"--data"_s, AppPaths::root()};
}

QString AIConnect::claudeDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Claude"_s;
}

QString AIConnect::installedManifestPath()
{
    return claudeDesktopFolder() + u"/Claude Extensions/"_s + AIConnectFiles::extensionFolderName
           + u"/manifest.json"_s;
}

QString AIConnect::codexHome()
{
    const QString set = qEnvironmentVariable("CODEX_HOME");
    if (!set.isEmpty())
        return QFileInfo(Paths::expandTilde(set)).absoluteFilePath();
    return QDir::homePath() + u"/.codex"_s;
}

QString AIConnect::codexConfigPath() { return codexHome() + u"/config.toml"_s; }

QString AIConnect::codexBackupPath(const QString& resolvedConfig)
{
    return QFileInfo(resolvedConfig).absolutePath() + u"/config.toml.before-orlatch"_s;
}

QString AIConnect::genericConfigText() const { return AIConnectFiles::mcpServersJSON(serverPath(), serverArguments()); }

QString AIConnect::claudeCodeCommand() const
{
    return AIConnectFiles::shellLine(QStringList{u"claude"_s}
                                     + AIConnectFiles::mcpAddArguments(serverPath(), serverArguments()));
}

void AIConnect::copyToPasteboard(const QString& text)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

// Checks ------------------------------------------------------------------

AIConnect::State AIConnect::checkClaudeDesktop() const
{
    if (!QFileInfo(claudeDesktopFolder()).isDir())
        return {State::missing, {}};
    QFile file(installedManifestPath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (const auto command = AIConnectFiles::manifestCommand(bytes)) {
            const bool same = *command == serverPath() && AIConnectFiles::manifestArguments(bytes) == serverArguments();
            return {same ? State::connected : State::moved, {}};
        }
    }
    if (states_.at(Tool::claudeDesktop).kind == State::waitingForInstall)
        return {State::waitingForInstall, {}};
    return {State::notConnected, {}};
}

AIConnect::State AIConnect::checkCodex() const
{
    if (!QFileInfo::exists(codexHome()))
        return {State::missing, {}};
    const ReadText read = readUtf8(codexConfigPath());
    if (!read.text)
        return {State::notConnected, {}};
    const auto command = AIConnectFiles::codexCommand(*read.text);
    if (!command)
        return {State::notConnected, {}};
    const bool same = *command == serverPath() && AIConnectFiles::codexArguments(*read.text) == serverArguments();
    return {same ? State::connected : State::moved, {}};
}

QCoro::Task<bool> AIConnect::hasCommand(QString name)
{
    const auto out = co_await Shell::run(u"command -v "_s + name + u" >/dev/null 2>&1"_s, commandTimeout);
    co_return out && out->status == 0;
}

QCoro::Task<AIConnect::State> AIConnect::checkClaudeCode()
{
    if (!co_await hasCommand(u"claude"_s))
        co_return State{State::missing, {}};
    const auto out = co_await Shell::run(u"claude mcp get "_s + AIConnectFiles::serverName, commandTimeout);
    if (!out || out->status != 0)
        co_return State{State::notConnected, {}};
    const bool same = AIConnectFiles::claudeCodeShows(out->text, serverPath(), serverArguments());
    co_return State{same ? State::connected : State::moved, {}};
}

void AIConnect::checkAll() { checkAllTask(); }

QCoro::Task<> AIConnect::checkAllTask()
{
    QPointer<AIConnect> self(this);
    setState(Tool::claudeDesktop, checkClaudeDesktop());
    setState(Tool::codex, checkCodex());
    const State code = co_await checkClaudeCode();
    if (!self)
        co_return;
    setState(Tool::claudeCode, code);
    emit checkedAll();
}

// Connecting --------------------------------------------------------------

void AIConnect::connectTool(const QString& raw, bool approveCodexTools)
{
    if (const auto t = tool(raw))
        connect(*t, approveCodexTools);
}

void AIConnect::connect(Tool tool, bool approveCodexTools)
{
    if (busy_.contains(tool))
        return;
    busy_.insert(tool);
    emit changed();
    Settings::standard().set(AIReadWriter::enabledKey, true);
    if (source_)
        AIReadWriter::refresh(source_);
    connectTask(tool, approveCodexTools);
}

QCoro::Task<> AIConnect::connectTask(Tool tool, bool approveCodexTools)
{
    QPointer<AIConnect> self(this);
    switch (tool) {
    case Tool::claudeDesktop: connectClaudeDesktop(); break;
    case Tool::codex: connectCodex(approveCodexTools); break;
    case Tool::claudeCode:
        co_await connectClaudeCode();
        if (!self)
            co_return;
        break;
    }
    AppLog::info(u"ai connect "_s + rawValue(tool) + u": "_s + states_[tool].logText());
    busy_.erase(tool);
    emit changed();
    emit connectFinished(tool);
}

void AIConnect::connectClaudeDesktop()
{
    if (!QFileInfo(claudeDesktopFolder()).isDir()) {
        setState(Tool::claudeDesktop, {State::missing, {}});
        return;
    }
    QString bundle;
    try {
        bundle = makeExtensionBundle();
    } catch (const FileError& e) {
        AppLog::error(u"ai connect claude desktop: "_s + QString::fromUtf8(e.what()));
        setState(Tool::claudeDesktop, {State::failed, tr("安装包没做出来：") + e.userText()});
        return;
    }
    if (!openBundle || !openBundle(bundle))
        AppLog::error(u"ai connect claude desktop: could not open "_s + bundle);
    setState(Tool::claudeDesktop, {State::waitingForInstall, {}});
    waitForInstall(bundle);
}

QCoro::Task<> AIConnect::waitForInstall(QString bundle)
{
    QPointer<AIConnect> self(this);
    const int rounds = installRounds_;
    const auto interval = installInterval_;
    bool seen = false;
    for (int round = 0; round < rounds && !seen; ++round) {
        co_await QCoro::sleepFor(interval);
        if (!self)
            break;
        if (checkClaudeDesktop().kind == State::connected) {
            setState(Tool::claudeDesktop, {State::connected, {}});
            seen = true;
        }
    }
    if (self && !seen && states_[Tool::claudeDesktop].kind == State::waitingForInstall)
        setState(Tool::claudeDesktop, {State::notConnected, {}});
    removeWorkFolder(bundle);
    if (self)
        emit installWaitEnded(bundle);
}

void AIConnect::connectCodex(bool approveTools)
{
    const AIConnectFiles::CodexTable table{serverPath(), serverArguments(), approveTools};
    const QString config = resolvedPath(codexConfigPath());
    const QString folder = QFileInfo(config).absolutePath();
    const auto fail = [&](const QString& text) {
        setManualCommand(Tool::codex, AIConnectFiles::codexTableText(table));
        setState(Tool::codex, {State::failed, text});
    };
    if (!QDir().mkpath(folder)) {
        fail(tr("没能写入 Codex 的设置：") + FileError(folder, u"cannot create the folder"_s).userText());
        return;
    }
    // A file that does not read as text is never replaced: the user's settings in it would be lost.
    const ReadText read = readUtf8(config);
    if (!read.text) {
        AppLog::error(u"ai connect codex: cannot read "_s + config + u": "_s + read.problem);
        fail(tr("没能读取 Codex 的设置：") + read.problem);
        return;
    }
    const auto edited = AIConnectFiles::codexConfig(*read.text, table);
    if (!edited) {
        fail(tr("Codex 的设置里已有一个写法特殊的 orlatch，请用「复制配置」手动改"));
        return;
    }
    const mode_t mode = permissionsOf(config, 0600);
    const QString backup = codexBackupPath(config);
    if (!read.text->isEmpty() && !QFileInfo::exists(backup)) {
        try {
            AtomicFile::write(backup, read.text->toUtf8(), mode);
        } catch (const FileError& e) {
            AppLog::error(u"ai connect codex: no backup: "_s + QString::fromUtf8(e.what()));
        }
    }
    try {
        AtomicFile::write(config, edited->toUtf8(), mode);
    } catch (const FileError& e) {
        AppLog::error(u"ai connect codex: "_s + QString::fromUtf8(e.what()));
        fail(tr("没能写入 Codex 的设置：") + e.userText());
        return;
    }
    setManualCommand(Tool::codex, std::nullopt);
    setState(Tool::codex, checkCodex());
}

QCoro::Task<> AIConnect::connectClaudeCode()
{
    QPointer<AIConnect> self(this);
    const QString command = claudeCodeCommand();
    const bool there = co_await hasCommand(u"claude"_s);
    if (!self)
        co_return;
    if (!there) {
        setManualCommand(Tool::claudeCode, command);
        setState(Tool::claudeCode, {State::missing, {}});
        co_return;
    }
    auto out = co_await Shell::run(command, commandTimeout);
    if (!self)
        co_return;
    bool done = out && out->status == 0;
    if (!done && out && out->text.contains(u"already exists"_s, Qt::CaseInsensitive)) {
        out = co_await Shell::run(u"claude mcp remove --scope user "_s + AIConnectFiles::serverName
                                      + u" >/dev/null 2>&1 && "_s + command,
                                  commandTimeout);
        if (!self)
            co_return;
        done = out && out->status == 0;
    }
    if (!done) {
        setManualCommand(Tool::claudeCode, command);
        setState(Tool::claudeCode, {State::failed, lastLineTail(out)});
        co_return;
    }
    setManualCommand(Tool::claudeCode, std::nullopt);
    const State checked = co_await checkClaudeCode();
    if (self)
        setState(Tool::claudeCode, checked);
}

// At launch ---------------------------------------------------------------

void AIConnect::repairMoved()
{
    if (isEnabled())
        repairTask();
}

QCoro::Task<> AIConnect::repairTask()
{
    QPointer<AIConnect> self(this);
    if (checkCodex().kind == State::moved) {
        // A standing approval the user gave once stays with the rewritten table.
        const ReadText read = readUtf8(resolvedPath(codexConfigPath()));
        connectCodex(read.text && AIConnectFiles::codexApproves(*read.text));
    }
    const State code = co_await checkClaudeCode();
    if (!self)
        co_return;
    if (code.kind == State::moved) {
        co_await connectClaudeCode();
        if (!self)
            co_return;
    }
    emit repaired();
}
