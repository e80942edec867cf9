#include "aitools/AIConnect.h"
#include "aitools/AIConnectFiles.h"
#include "aitools/AIReadWriter.h"

#include "base/Settings.h"
#include "core/AppPaths.h"

#include "support/FileSizeLimit.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Tool = AIConnect::Tool;
using State = AIConnect::State;

void PrintTo(const AIConnect::State& s, std::ostream* os) { *os << s.logText().toStdString(); }

namespace {

// Claude Code as far as the app uses it: "mcp add --scope user <name> -- <command> <args…>",
// "mcp get <name>" and "mcp remove --scope user <name>". Each registration is kept one
// word a line, so the test reads back exactly the words that arrived. A file "fail"
// makes the next add print it and fail.
const char* const claudeStandIn = R"SH(#!/bin/bash
store="$HOME/.claude-standin"
mkdir -p "$store"
if [ "$1 $2" = "mcp add" ]; then
    [ "$3 $4" = "--scope user" ] && [ "$6" = "--" ] || { echo "bad arguments: $*" >&2; exit 2; }
    name=$5; shift 6
    if [ -e "$store/fail" ]; then cat "$store/fail"; rm "$store/fail"; exit 1; fi
    if [ -e "$store/$name" ]; then echo "MCP server $name already exists in user config" >&2; exit 1; fi
    printf '%s\n' "$@" > "$store/$name"
    echo "Added stdio MCP server $name to user config"
elif [ "$1 $2" = "mcp get" ]; then
    [ -e "$store/$3" ] || { echo "No MCP server found with name: $3" >&2; exit 1; }
    { read -r command; mapfile -t rest; } < "$store/$3"
    printf '%s:\n  Scope: User config\n  Status: ok\n  Type: stdio\n  Command: %s\n  Args: %s\n' "$3" "$command" "${rest[*]}"
elif [ "$1 $2 $3 $4" = "mcp remove --scope user" ]; then
    [ -e "$store/$5" ] || { echo "No user-scoped MCP server found with name: $5" >&2; exit 1; }
    rm "$store/$5"
else
    echo "unknown: $*" >&2; exit 2
fi
)SH";

// Codex reads its config.toml with a real TOML reader: "mcp get <name>" prints the
// table as JSON; "mcp remove <name>" takes the table out again.
const char* const codexStandIn = R"PY(#!/usr/bin/python3
import json, os, sys, tomllib
home = os.environ.get("CODEX_HOME") or os.path.expanduser("~/.codex")
path = os.path.join(home, "config.toml")
if sys.argv[1:3] == ["mcp", "get"]:
    with open(path, "rb") as f:
        table = tomllib.load(f).get("mcp_servers", {}).get(sys.argv[3])
    if table is None:
        sys.exit(1)
    print(json.dumps(table))
elif sys.argv[1:3] == ["mcp", "remove"]:
    kept, inside = [], False
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.strip().startswith("["):
            inside = line.strip() == "[mcp_servers.%s]" % sys.argv[3]
        if not inside:
            kept.append(line)
    open(path, "w", encoding="utf-8").write("\n".join(kept))
else:
    sys.exit(2)
)PY";

// The desktop's opener hands the bundle to the Claude desktop app, which the user
// tells to install it: its manifest lands in the extensions folder.
const char* const openerStandIn = R"SH(#!/bin/bash
echo "$1" >> "$HOME/opened"
folder="${XDG_CONFIG_HOME:-$HOME/.config}/Claude/Claude Extensions/local.mcpb.orlatch.orlatch"
mkdir -p "$folder"
unzip -p "$1" manifest.json > "$folder/.manifest.json" && mv "$folder/.manifest.json" "$folder/manifest.json"
)SH";

void writeProgram(const QString& path, const char* text)
{
    writeFile(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class AIConnectFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(QFileInfo(u"/usr/bin/python3"_s).isExecutable(), "python3 (the Codex stand-in reads TOML)");
        ORLATCH_NEED(!QStandardPaths::findExecutable(u"unzip"_s).isEmpty(), "unzip");
        qunsetenv("CODEX_HOME");
        // The stand-ins are on the login shell's PATH only, which its profile sets up;
        // the app's own PATH holds just the desktop's opener.
        writeProgram(home.path(u"tools/claude"_s), claudeStandIn);
        writeProgram(home.path(u"tools/codex"_s), codexStandIn);
        writeProgram(home.path(u"desktop/xdg-open"_s), openerStandIn);
        writeFile(home.path(u".bash_profile"_s), "export PATH=\"$HOME/tools:$PATH\"\n");
        QDir().mkpath(home.path(u"tmp"_s));
        ai.setInstallWait(50, std::chrono::milliseconds(100));
    }

    // The standing approval is asked for in the flow; these tests answer per call.
    void connectAndWait(Tool tool, bool approveCodexTools = false)
    {
        QSignalSpy done(&ai, &AIConnect::connectFinished);
        ai.connect(tool, approveCodexTools);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    }

    void checkAllAndWait()
    {
        QSignalSpy done(&ai, &AIConnect::checkedAll);
        ai.checkAll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    }

    QStringList claudeRegistration() const
    {
        return QString::fromUtf8(readFile(home.path(u".claude-standin/orlatch"_s))).split(u'\n', Qt::SkipEmptyParts);
    }

    // Runs a stand-in as the user would, in the login shell's PATH.
    QByteArray run(const QString& program, const QStringList& arguments) const
    {
        QProcess p;
        p.start(home.path(u"tools/"_s) + program, arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    QJsonObject codexTable() const { return QJsonDocument::fromJson(run(u"codex"_s, {u"mcp"_s, u"get"_s, u"orlatch"_s})).object(); }

    QString config() const { return home.path(u".codex/config.toml"_s); }

    TempHome home;
    ScopedEnv path{"PATH", QFile::encodeName(home.path(u"desktop"_s)) + ":/usr/bin:/bin"};
    ScopedEnv shell{"SHELL", "/bin/bash"};
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.path(u"tmp"_s))};
    ScopedEnv codexHome{"CODEX_HOME"};
    AIConnect ai;
};

}  // namespace

TEST_F(AIConnectFlow, ConnectsChecksAndDisconnectsEachAssistant)
{
    // A data root of the user's own, with a space, a quote and Chinese in its path.
    const QString root = home.path(u"My 'Lib' 录音"_s);
    Settings::standard().set(AppPaths::dataRootKey, root);
    const QStringList arguments{u"--data"_s, root};
    const QString server = AIConnect::serverPath();
    EXPECT_TRUE(QFileInfo(server).isAbsolute());
    EXPECT_EQ(AIConnect::serverArguments(), arguments);

    checkAllAndWait();
    EXPECT_EQ(ai.state(Tool::claudeDesktop), (State{State::missing, {}}));
    EXPECT_EQ(ai.state(Tool::codex), (State{State::missing, {}}));
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::notConnected, {}}));
    EXPECT_FALSE(AIConnect::isEnabled());

    // Claude desktop: the bundle is opened, the user installs it, the wait sees it and
    // removes the bundle's folder.
    QDir().mkpath(home.path(u".config/Claude"_s));
    QSignalSpy waitEnded(&ai, &AIConnect::installWaitEnded);
    connectAndWait(Tool::claudeDesktop);
    EXPECT_TRUE(AIConnect::isEnabled());
    EXPECT_TRUE(ai.busy().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitEnded.count() == 1; }, 30000));
    EXPECT_EQ(ai.state(Tool::claudeDesktop), (State{State::connected, {}}));
    const QString bundle = waitEnded.at(0).at(0).toString();
    EXPECT_EQ(readFile(home.path(u"opened"_s)), bundle.toUtf8() + '\n');
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bundle).absolutePath()));
    const QByteArray installed = readFile(AIConnect::installedManifestPath());
    EXPECT_EQ(AIConnectFiles::manifestCommand(installed), server);
    EXPECT_EQ(AIConnectFiles::manifestArguments(installed), arguments);

    // Codex: a new config file, read back by a real TOML reader; the standing approval
    // only once the user agreed to it.
    connectAndWait(Tool::codex);
    EXPECT_EQ(ai.state(Tool::codex), (State{State::connected, {}}));
    QJsonObject table = codexTable();
    EXPECT_EQ(table.value(u"command"_s).toString(), server);
    EXPECT_EQ(table.value(u"args"_s).toVariant().toStringList(), arguments);
    EXPECT_FALSE(table.contains(u"default_tools_approval_mode"_s));
    EXPECT_FALSE(QFileInfo::exists(config() + u".before-orlatch"_s));

    const QByteArray beforeApproval = readFile(config());
    connectAndWait(Tool::codex, true);
    EXPECT_EQ(codexTable().value(u"default_tools_approval_mode"_s).toString(), u"approve"_s);
    EXPECT_EQ(readFile(config() + u".before-orlatch"_s), beforeApproval);

    // Claude Code: registered through the login shell; the words arrive whole.
    connectAndWait(Tool::claudeCode);
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::connected, {}}));
    EXPECT_EQ(claudeRegistration(), QStringList{server} + arguments);
    EXPECT_TRUE(ai.manualCommand().empty());
    // Once more: the registration "already exists", so it is removed and made again.
    connectAndWait(Tool::claudeCode);
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::connected, {}}));
    EXPECT_EQ(claudeRegistration(), QStringList{server} + arguments);

    checkAllAndWait();
    for (Tool t : AIConnect::allCases)
        EXPECT_EQ(ai.state(t), (State{State::connected, {}})) << AIConnect::rawValue(t).toStdString();

    // Each assistant drops the entry by its own means; the checks see it gone.
    run(u"claude"_s, {u"mcp"_s, u"remove"_s, u"--scope"_s, u"user"_s, u"orlatch"_s});
    run(u"codex"_s, {u"mcp"_s, u"remove"_s, u"orlatch"_s});
    QDir(QFileInfo(AIConnect::installedManifestPath()).absolutePath()).removeRecursively();
    checkAllAndWait();
    for (Tool t : AIConnect::allCases)
        EXPECT_EQ(ai.state(t), (State{State::notConnected, {}})) << AIConnect::rawValue(t).toStdString();
}

TEST_F(AIConnectFlow, AMovedDataRootShowsAsMovedAndIsRepairedAtLaunch)
{
    QDir().mkpath(home.path(u".config/Claude"_s));
    connectAndWait(Tool::codex, true);
    connectAndWait(Tool::claudeCode);
    QSignalSpy waitEnded(&ai, &AIConnect::installWaitEnded);
    connectAndWait(Tool::claudeDesktop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitEnded.count() == 1; }, 30000));
    checkAllAndWait();
    for (Tool t : AIConnect::allCases)
        ASSERT_EQ(ai.state(t), (State{State::connected, {}})) << AIConnect::rawValue(t).toStdString();

    // Same server, another data root: every entry starts the server on the old library.
    const QString root = home.path(u"elsewhere"_s);
    Settings::standard().set(AppPaths::dataRootKey, root);
    checkAllAndWait();
    for (Tool t : AIConnect::allCases)
        EXPECT_EQ(ai.state(t), (State{State::moved, {}})) << AIConnect::rawValue(t).toStdString();

    AIConnect atLaunch;
    QSignalSpy repaired(&atLaunch, &AIConnect::repaired);
    atLaunch.repairMoved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repaired.count() == 1; }, 60000));
    EXPECT_EQ(claudeRegistration(), (QStringList{AIConnect::serverPath(), u"--data"_s, root}));
    const QJsonObject table = codexTable();
    EXPECT_EQ(table.value(u"args"_s).toVariant().toStringList(), (QStringList{u"--data"_s, root}));
    EXPECT_EQ(table.value(u"default_tools_approval_mode"_s).toString(), u"approve"_s);

    checkAllAndWait();
    EXPECT_EQ(ai.state(Tool::codex), (State{State::connected, {}}));
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::connected, {}}));
    EXPECT_EQ(ai.state(Tool::claudeDesktop), (State{State::moved, {}}));
}

TEST_F(AIConnectFlow, ACodexFileThatCannotBeEditedStaysAsItWas)
{
    const QString special = AIConnect::tr("Codex 的设置里已有一个写法特殊的 orlatch，请用「复制配置」手动改");
    const struct {
        const char* what;
        QByteArray bytes;
        bool unreadable;
    } cases[] = {
        {"not UTF-8", "model = \"o3\"\n\xff\xfe broken\n", true},
        {"an inline entry", "[mcp_servers]\norlatch = { command = \"/old\" }\n", false},
        {"an unclosed array", "list = [\"a\",\n", false},
    };
    for (const auto& c : cases) {
        writeFile(config(), c.bytes);
        connectAndWait(Tool::codex);
        const State s = ai.state(Tool::codex);
        EXPECT_EQ(s.kind, State::failed) << c.what;
        if (c.unreadable)
            EXPECT_TRUE(s.text.startsWith(AIConnect::tr("没能读取 Codex 的设置："))) << c.what;
        else
            EXPECT_EQ(s.text, special) << c.what;
        EXPECT_EQ(readFile(config()), c.bytes) << c.what;
        EXPECT_FALSE(QFileInfo::exists(config() + u".before-orlatch"_s)) << c.what;
        // The user is shown the table to add by hand.
        EXPECT_EQ(ai.manualCommand().at(Tool::codex),
                  AIConnectFiles::codexTableText({AIConnect::serverPath(), {}, false}))
            << c.what;
    }
}

TEST_F(AIConnectFlow, ALinkedCodexFileIsEditedWhereItLies)
{
    const QString target = home.path(u"dotfiles/codex.toml"_s);
    writeFile(target, "model = \"o3\"\n");
    QDir().mkpath(home.path(u".codex"_s));
    ASSERT_TRUE(QFile::link(target, config()));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    connectAndWait(Tool::codex);
    EXPECT_EQ(ai.state(Tool::codex), (State{State::connected, {}}));
    EXPECT_TRUE(QFileInfo(config()).isSymLink());
    EXPECT_EQ(readFile(target), "model = \"o3\"\n\n"
                                + AIConnectFiles::codexTableText({AIConnect::serverPath(), {}, false}).toUtf8());
    EXPECT_EQ(readFile(home.path(u"dotfiles/config.toml.before-orlatch"_s)), "model = \"o3\"\n");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(AIConnectFlow, ClaudeCodeFailuresLeaveTheCommandToRunByHand)
{
    const QString expected = ai.claudeCodeCommand();

    // A failing registration: the last line of its output, cut to 160 characters.
    const QByteArray longLine = QByteArray(240, 'a') + QByteArray(160, 'z');
    writeFile(home.path(u".claude-standin/fail"_s), "first line\n" + longLine + "\n\n");
    connectAndWait(Tool::claudeCode);
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::failed, QString(160, u'z')}));
    EXPECT_EQ(ai.manualCommand().at(Tool::claudeCode), expected);
    EXPECT_EQ(AIConnect::stateText(Tool::claudeCode, ai.state(Tool::claudeCode)),
              AIConnect::tr("没连上：") + QString(160, u'z'));

    // No claude in the login shell at all.
    QFile::remove(home.path(u"tools/claude"_s));
    connectAndWait(Tool::claudeCode);
    EXPECT_EQ(ai.state(Tool::claudeCode), (State{State::missing, {}}));
    EXPECT_EQ(ai.manualCommand().at(Tool::claudeCode), expected);
    EXPECT_TRUE(expected.startsWith(u"claude mcp add --scope user orlatch -- "_s));
}

TEST_F(AIConnectFlow, ClaudeDesktopWithoutTheAppOrWithoutABundleOpensNothing)
{
    connectAndWait(Tool::claudeDesktop);
    EXPECT_EQ(ai.state(Tool::claudeDesktop), (State{State::missing, {}}));
    EXPECT_EQ(AIConnect::stateText(Tool::claudeDesktop, ai.state(Tool::claudeDesktop)), AIConnect::tr("这台电脑上没有装"));

    // The bundle's files cannot be written (a full disk, say): nothing is opened, nothing left behind.
    QDir().mkpath(home.path(u".config/Claude"_s));
    Settings::standard().set(AIReadWriter::enabledKey, true);
    {
        FileSizeLimit full(64);
        connectAndWait(Tool::claudeDesktop);
    }
    const State s = ai.state(Tool::claudeDesktop);
    EXPECT_EQ(s.kind, State::failed);
    EXPECT_TRUE(s.text.startsWith(AIConnect::tr("安装包没做出来："))) << s.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path(u"opened"_s)));
    EXPECT_TRUE(QDir(home.path(u"tmp"_s)).isEmpty());

    const QVariantMap row = ai.rows().at(0).toMap();
    EXPECT_EQ(row.value(u"tool"_s).toString(), u"claudeDesktop"_s);
    EXPECT_EQ(row.value(u"state"_s).toString(), u"failed"_s);
    EXPECT_EQ(row.value(u"text"_s).toString(), AIConnect::tr("没连上：") + s.text);
    EXPECT_EQ(row.value(u"connectLabel"_s).toString(), AIConnect::tr("连接"));
    EXPECT_FALSE(row.value(u"busy"_s).toBool());
}

TEST_F(AIConnectFlow, CodexHomeFromTheEnvironment)
{
    const struct {
        std::optional<QByteArray> set;
        QString home;
    } cases[] = {
        {std::nullopt, home.path(u".codex"_s)},
        {QByteArray(), home.path(u".codex"_s)},
        {QByteArray("~/cx"), home.path(u"cx"_s)},
        {QFile::encodeName(home.path(u"其他 codex"_s)), home.path(u"其他 codex"_s)},
    };
    for (const auto& c : cases) {
        if (c.set)
            qputenv("CODEX_HOME", *c.set);
        else
            qunsetenv("CODEX_HOME");
        EXPECT_EQ(AIConnect::codexHome(), c.home) << (c.set ? c.set->toStdString() : "unset");
        EXPECT_EQ(AIConnect::codexConfigPath(), c.home + u"/config.toml"_s);
    }
}
