// The AI tools section over the real AIConnect: what each assistant's row says
// and offers, copying, Codex's standing approval asked of the user, and the
// assistants' own configuration files, read back by their own kind of reader
// after a connection, keeping every entry that was there before.
#include "SettingsFixture.h"

#include "StandIns.h"
#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "ui/settings/AIToolsSection.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace settingstest;
using Tool = AIConnect::Tool;

namespace {

// The starting .claude.json: a stdio server, an http server and a key outside mcpServers, all of
// which must survive, plus an orlatch entry whose command is an old path. The old path is what
// makes the row ask for a reconnection.
const QByteArray claudeBefore = R"({
  "numStartups": 12,
  "mcpServers": {
    "github": {"type": "stdio", "command": "npx", "args": ["-y", "@modelcontextprotocol/server-github"],
               "env": {"GITHUB_TOKEN": "ghp_example"}},
    "orlatch": {"type": "stdio", "command": "/old/place/orlatch-mcp", "args": [], "env": {}},
    "docs": {"type": "http", "url": "https://docs.example.test/mcp"}
  },
  "projects": {"/home/me/work": {"allowedTools": ["Bash"]}}
})";

// The same starting point in TOML. Our table stands between other people's tables, one server has
// a nested env table and another a quoted name with a space, so an edit that cuts too much or too
// little changes the parsed result.
const QByteArray codexBefore = R"(# my own settings
model = "gpt-5-codex"
approval_policy = "on-request"

[mcp_servers.github]
command = "npx"
args = ["-y", "@modelcontextprotocol/server-github"]

[mcp_servers.github.env]
GITHUB_TOKEN = "ghp_example"

[mcp_servers.orlatch]
command = "/old/place/orlatch-mcp"
args = []

[profiles.fast]
model = "gpt-5-mini"

[mcp_servers."docs server"]
url = "https://docs.example.test/mcp"
)";

// The section is built lazily, so a test can first arrange the home folder (add configurations,
// remove the claude command) and the first check then sees exactly that.
class AIToolsSectionTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ORLATCH_NEED(QFileInfo(u"/usr/bin/python3"_s).isExecutable(), "python3 (the assistants' readers)");
        writeFile(home.path(u"tools/claude"_s), claudeStandIn);
        QFile::setPermissions(home.path(u"tools/claude"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Found through the login shell, as in a terminal.
        writeFile(home.path(u".bash_profile"_s), "export PATH=\"$HOME/tools:$PATH\"\n");
        // TMPDIR is set to this folder by the member below, which does not create it.
        QDir().mkpath(home.path(u"tmp"_s));
        // Opening the bundle reports success without launching anything, so no installation ever
        // follows.
        tools.openBundle = [](const QString&) { return true; };
        // Keeps the wait for an installation short enough to end within the 30 seconds that the
        // desktop test allows.
        tools.setInstallWait(100, std::chrono::milliseconds(50));
    }
    // The first call builds the section and blocks until its check of the tools is over. Files
    // that the check should see must be written before it; later changes need refresh() and
    // waitChecked().
    AIToolsSection& section()
    {
        if (!section_) {
            section_ = std::make_unique<AIToolsSection>(services());
            waitChecked();
        }
        return *section_;
    }
    // The spy is attached after the check has been started, so this relies on checkedAll arriving
    // from the event loop and not during the constructor or refresh().
    void waitChecked()
    {
        QSignalSpy checked(&tools, &AIConnect::checkedAll);
        ASSERT_TRUE(checked.wait(60'000));
    }
    // Runs one connection to its end. For Codex, codexAnswer is the reply to the approval
    // question: 0 refuses, 1 approves. Without an answer the connection is expected to finish by
    // itself.
    void connectAndWait(const QString& tool, std::optional<int> codexAnswer = std::nullopt)
    {
        QSignalSpy done(&tools, &AIConnect::connectFinished);
        section().act(tool);
        if (codexAnswer) {
            ASSERT_TRUE(section().askingCodex());
            EXPECT_TRUE(done.isEmpty()) << "nothing is written before the user answers";
            section().answerCodex(*codexAnswer);
        }
        // wait() only notices signals emitted after it starts, so a connection that finished
        // inside act() or answerCodex() has to be recognised by the count.
        ASSERT_TRUE(done.count() == 1 || done.wait(60'000));
    }
    // Turns a tool into its row number by its position in allCases, so the rows must keep that
    // order.
    QVariant role(Tool tool, int role)
    {
        const auto row = int(std::find(AIConnect::allCases.begin(), AIConnect::allCases.end(), tool) -
                             AIConnect::allCases.begin());
        return section().rows().index(row).data(role);
    }
    QString text(Tool tool) { return role(tool, AIToolsSection::Rows::stateTextRole).toString(); }
    QString action(Tool tool) { return role(tool, AIToolsSection::Rows::actionRole).toString(); }

    // The file as the assistant's own reader sees it: TOML for Codex, JSON for Claude Code.
    static QJsonObject parsed(const QString& path)
    {
        // Python parses the file independently of the code that wrote it, and a syntax error shows
        // up as a non-zero exit code with its message. Both formats come back as JSON, so one
        // comparison serves both; the .toml ending chooses the parser.
        QProcess reader;
        reader.start(u"/usr/bin/python3"_s,
                     {u"-c"_s, u"import json, sys, tomllib\n"
                               "with open(sys.argv[1], 'rb') as f:\n"
                               "    data = tomllib.load(f) if sys.argv[1].endswith('.toml') else json.load(f)\n"
                               "print(json.dumps(data))"_s,
                      path});
        EXPECT_TRUE(reader.waitForFinished(30'000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }
    QString claudeList()
    {
        QProcess claude;
        // Started by its full path, because the PATH of the test process leaves out the tools
        // folder.
        claude.start(home.path(u"tools/claude"_s), {u"mcp"_s, u"list"_s});
        EXPECT_TRUE(claude.waitForFinished(30'000));
        return QString::fromUtf8(claude.readAllStandardOutput());
    }
    // `before` with our own server as `command` and `args` (an entry of another shape kept).
    static QJsonObject withOurs(QJsonObject before, const QString& serversKey, const QJsonObject& ours)
    {
        // QJsonObject is a value, so the entry and the server list are changed as copies and must
        // be put back at each level. Merging key by key keeps fields of the entry that `ours` does
        // not name.
        QJsonObject servers = before.value(serversKey).toObject();
        QJsonObject entry = servers.value(u"orlatch"_s).toObject();
        for (auto it = ours.begin(); it != ours.end(); ++it)
            entry.insert(it.key(), it.value());
        servers.insert(u"orlatch"_s, entry);
        before.insert(serversKey, servers);
        return before;
    }

    // Without the tools folder here, claude can only be found through the login shell's profile.
    ScopedEnv path{"PATH", "/usr/bin:/bin"};
    // Bash, since SetUp puts the PATH line in .bash_profile.
    ScopedEnv shell{"SHELL", "/bin/bash"};
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.path(u"tmp"_s))};
    // The tests keep Codex's file under .codex in the home folder, so a value from the developer's
    // own environment must not point elsewhere.
    ScopedEnv codexHome{"CODEX_HOME"};
    // Declared last and so destroyed first, while the environment above and the fixture's services
    // still exist.
    std::unique_ptr<AIToolsSection> section_;
};

}  // namespace

TEST_F(AIToolsSectionTest, EachRowSaysWhatThereIsAndOffersWhatFits)
{
    // Has to come before the first text() call, which builds the section and runs the check.
    QFile::remove(home.path(u"tools/claude"_s));
    EXPECT_EQ(text(Tool::claudeDesktop), u"没有官方的 Linux 版"_s);
    EXPECT_EQ(action(Tool::claudeDesktop), QString());
    EXPECT_TRUE(role(Tool::claudeDesktop, AIToolsSection::Rows::stateTipRole).toString().contains(u"~/.config/Claude"_s));
    EXPECT_EQ(text(Tool::claudeCode), u"没找到 claude 命令"_s);
    EXPECT_EQ(action(Tool::claudeCode), u"copyCommand"_s);
    EXPECT_EQ(text(Tool::codex), u"这台电脑上没有装"_s);
    EXPECT_EQ(role(Tool::codex, AIToolsSection::Rows::actionLabelRole).toString(), u"下载 Codex"_s);
    // With Codex not installed, its action opens the download page instead of connecting.
    section().act(u"codex"_s);
    EXPECT_EQ(opened, QList{AIToolsSection::codexDownloadPage()});
    EXPECT_EQ(AIToolsSection::codexDownloadPage().scheme(), u"https"_s);

    // Copying: the command, then the configuration; each says "已复制" for its two seconds.
    section().act(u"claudeCode"_s);
    EXPECT_EQ(copiedTexts, QStringList{tools.claudeCodeCommand()});
    EXPECT_EQ(role(Tool::claudeCode, AIToolsSection::Rows::actionLabelRole).toString(), u"已复制"_s);
    section().copyConfig();
    EXPECT_EQ(copiedTexts.last(), tools.genericConfigText());
    EXPECT_EQ(QJsonDocument::fromJson(copiedTexts.last().toUtf8())[u"mcpServers"_s][u"orlatch"_s][u"command"_s].toString(),
              AIConnect::serverPath());
    // Only one item is marked as copied at a time: copying the configuration moves the mark to
    // "generic", and the Claude Code label goes back at once without waiting for its two seconds.
    EXPECT_EQ(section().copied(), u"generic"_s);
    EXPECT_EQ(role(Tool::claudeCode, AIToolsSection::Rows::actionLabelRole).toString(), u"复制命令"_s);
    EXPECT_TRUE(waitFor([&] { return section().copied().isEmpty(); }, 2 * AIToolsSection::flashMs + 2000));

    // An unofficial desktop build: its settings folder is there, and it can be connected.
    QDir().mkpath(home.path(u".config/Claude"_s));
    // The new folder is noticed only by another check.
    section().refresh();
    waitChecked();
    EXPECT_EQ(text(Tool::claudeDesktop), QString());
    EXPECT_EQ(action(Tool::claudeDesktop), u"connect"_s);
    QSignalSpy waited(&tools, &AIConnect::installWaitEnded);
    connectAndWait(u"claudeDesktop"_s);
    // The connection counts as finished once the bundle is handed over, while the row still waits
    // for the user to install it.
    EXPECT_EQ(text(Tool::claudeDesktop), u"在 Claude 里点「安装」"_s);
    EXPECT_TRUE(waited.wait(30'000));
    EXPECT_EQ(text(Tool::claudeDesktop), QString()) << "not installed by the user: not connected";
    EXPECT_EQ(action(Tool::claudeDesktop), u"connect"_s);
}

TEST_F(AIToolsSectionTest, WrittenConfigurationsKeepEveryEntryThatWasThere)
{
    writeFile(home.path(u".claude.json"_s), claudeBefore);
    writeFile(home.path(u".codex/config.toml"_s), codexBefore);
    // Both baselines go through the same reader as the results, so layout and key order do not
    // matter in the comparisons.
    const QJsonObject claudeThen = parsed(home.path(u".claude.json"_s));
    const QJsonObject codexThen = parsed(home.path(u".codex/config.toml"_s));
    // github, orlatch and "docs server"; github's env is nested and adds no fourth. This guards
    // against comparing with an empty baseline.
    ASSERT_EQ(codexThen[u"mcp_servers"_s].toObject().size(), 3);
    EXPECT_EQ(text(Tool::claudeCode), u"Orlatch 换了位置，需要重新连接"_s);
    EXPECT_EQ(text(Tool::codex), u"Orlatch 换了位置，需要重新连接"_s);

    // Claude Code: the earlier registration of ours is replaced, nothing else touched.
    connectAndWait(u"claudeCode"_s);
    EXPECT_EQ(text(Tool::claudeCode), u"已连接"_s);
    EXPECT_EQ(action(Tool::claudeCode), u"reconnect"_s);
    const QJsonObject ours{{u"type"_s, u"stdio"_s},
                           {u"command"_s, AIConnect::serverPath()},
                           {u"args"_s, QJsonArray()},
                           {u"env"_s, QJsonObject()}};
    EXPECT_EQ(parsed(home.path(u".claude.json"_s)), withOurs(claudeThen, u"mcpServers"_s, ours));
    const QString list = claudeList();
    for (const QString& line : {u"github: npx -y @modelcontextprotocol/server-github - Connected"_s,
                                u"docs: https://docs.example.test/mcp  - Connected"_s,
                                u"orlatch: "_s + AIConnect::serverPath() + u"  - Connected"_s})
        EXPECT_TRUE(list.contains(line)) << line.toStdString() << "\n" << list.toStdString();

    // Codex, asked first whether it may use the tools without asking: the user says no.
    connectAndWait(u"codex"_s, 0);
    EXPECT_EQ(text(Tool::codex), u"已连接"_s);
    const QJsonObject codexNow = parsed(home.path(u".codex/config.toml"_s));
    // Whole-object equality also proves that a refusal leaves no approval key behind.
    EXPECT_EQ(codexNow, withOurs(codexThen, u"mcp_servers"_s,
                                 {{u"command"_s, AIConnect::serverPath()}, {u"args"_s, QJsonArray()}}));
    // Compared byte for byte, which covers the comment line that a parsed comparison cannot see.
    EXPECT_EQ(readFile(home.path(u".codex/config.toml.before-orlatch"_s)), codexBefore);

    // Again, and yes this time: the approval joins our table only.
    connectAndWait(u"codex"_s, 1);
    const QJsonObject approved = parsed(home.path(u".codex/config.toml"_s));
    // Still measured against the first baseline: after two connections the file differs from it
    // only in our own table.
    EXPECT_EQ(approved, withOurs(codexThen, u"mcp_servers"_s,
                                 {{u"command"_s, AIConnect::serverPath()},
                                  {u"args"_s, QJsonArray()},
                                  {u"default_tools_approval_mode"_s, u"approve"_s}}));

    // Cancelling the question writes nothing.
    const QByteArray settled = readFile(home.path(u".codex/config.toml"_s));
    section().act(u"codex"_s);
    // -1 dismisses the question. Nothing is waited for, because the question and the busy state
    // must be gone as soon as this returns.
    section().answerCodex(-1);
    EXPECT_FALSE(section().askingCodex());
    EXPECT_TRUE(tools.busy().empty());
    EXPECT_EQ(readFile(home.path(u".codex/config.toml"_s)), settled);
}
