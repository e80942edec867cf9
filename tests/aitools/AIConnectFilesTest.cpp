/*
 * Pins the text that AIConnectFiles writes for each assistant and what it reads back from such
 * text: JSON manifests, shell command lines, Codex TOML and the output of Claude Code. The tests
 * pass strings in and compare strings out, without touching files or starting programs. Most are
 * tables of cases, where an empty optional means that the reader found no usable value or that the
 * editor refuses to change the text. Writers and readers are also run against each other, so a
 * change to one side has to keep the other working.
 */
#include "aitools/AIConnectFiles.h"

#include <QJsonDocument>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using AIConnectFiles::CodexTable;

namespace {

// The space in the folder name matters: a shell line has to quote this path, while TOML and
// argument lists carry it unchanged.
const QString serverPath = u"/opt/Orlatch App/bin/orlatch-mcp"_s;

// The exact table for a server without arguments. The args line is written even when empty, and
// the text ends with a line end, so the cases below can append further tables directly to it.
const QString orlatchTable = u"[mcp_servers.orlatch]\n"
                      u"command = \"/opt/Orlatch App/bin/orlatch-mcp\"\n"
                      u"args = []\n"_s;

}  // namespace

TEST(AIConnectFiles, ManifestWithSortedKeys)
{
    const QByteArray bytes = AIConnectFiles::manifestBytes(u"/usr/bin/orlatch-mcp"_s, {u"--data"_s, u"/home/me/My Lib"_s},
                                                           u"0.1.0"_s);
    // Compared byte for byte, so key order, indentation and the absence of a final line end all
    // count. Keys are sorted at each level, while arrays keep the order given: "--data" has to
    // stay in front of its folder in args.
    EXPECT_EQ(bytes, QByteArray(R"({
  "author" : {
    "name" : "Orlatch",
    "url" : "https://orlatch.app"
  },
  "compatibility" : {
    "platforms" : [
      "linux"
    ]
  },
  "description" : "Ask Claude about your Orlatch recordings: talks, classes, meetings and videos recorded on this computer.",
  "display_name" : "Orlatch",
  "homepage" : "https://orlatch.app",
  "icon" : "icon.png",
  "keywords" : [
    "recordings",
    "transcripts",
    "meetings",
    "lectures",
    "notes"
  ],
  "license" : "MIT",
  "long_description" : "Lets Claude search and read the recordings Orlatch made on this computer: transcripts with speaker names, AI notes, your marks and the words on slides. Answers link to the moment in the recording. Read-only; Orlatch doesn't need to be open. Everything stays on this computer until Claude reads it.",
  "manifest_version" : "0.3",
  "name" : "orlatch",
  "server" : {
    "entry_point" : "README.md",
    "mcp_config" : {
      "args" : [
        "--data",
        "/home/me/My Lib"
      ],
      "command" : "/usr/bin/orlatch-mcp"
    },
    "type" : "binary"
  },
  "support" : "https://orlatch.app",
  "tools" : [
    {
      "description" : "List recordings by date, title or series",
      "name" : "list_recordings"
    },
    {
      "description" : "Find where something was said",
      "name" : "search_recordings"
    },
    {
      "description" : "Read a transcript with times and speakers",
      "name" : "get_transcript"
    },
    {
      "description" : "Read AI notes, marks and slide text",
      "name" : "get_notes"
    },
    {
      "description" : "Play a recording in Orlatch from a moment",
      "name" : "open_in_orlatch"
    }
  ],
  "version" : "0.1.0"
})"));
    EXPECT_EQ(AIConnectFiles::manifestCommand(bytes), u"/usr/bin/orlatch-mcp"_s);
    EXPECT_EQ(AIConnectFiles::readmeText(),
              u"# Orlatch for Claude\n\nStarts orlatch-mcp, installed with Orlatch, which reads the recordings Orlatch made "
              u"on this computer.\nhttps://orlatch.app \u00B7 source: https://orlatch.app/source"_s);
}

TEST(AIConnectFiles, ManifestReader)
{
    // Each step down to the command must have the right type: "server" and "mcp_config" have to be
    // objects and "command" a string. An array around the right content, a number as the command,
    // text that isn't JSON and empty input all give nothing, without falling back to a partial
    // result.
    const struct {
        QByteArray bytes;
        std::optional<QString> command;
    } cases[] = {
        {R"({"server":{"mcp_config":{"command":"/a b/orlatch-mcp"}}})", u"/a b/orlatch-mcp"_s},
        {R"({"server":{"mcp_config":{"command":7}}})", std::nullopt},
        {R"({"server":[{"mcp_config":{"command":"/x"}}]})", std::nullopt},
        {R"({"server":{"mcp_config":"/x"}})", std::nullopt},
        {R"({"server":{}})", std::nullopt},
        {R"(["server"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::manifestCommand(c.bytes), c.command) << c.bytes.toStdString();
}

TEST(AIConnectFiles, GenericEntryAndRegistration)
{
    // An empty argument list is still written, as [] on the same line; with arguments, each one
    // gets a line of its own.
    EXPECT_EQ(AIConnectFiles::mcpServersJSON(u"/usr/bin/orlatch-mcp"_s, {}),
              uR"({
  "mcpServers" : {
    "orlatch" : {
      "args" : [],
      "command" : "/usr/bin/orlatch-mcp"
    }
  }
})"_s);
    EXPECT_EQ(AIConnectFiles::mcpServersJSON(u"/usr/bin/orlatch-mcp"_s, {u"--data"_s, u"/home/我/Lib"_s}),
              uR"({
  "mcpServers" : {
    "orlatch" : {
      "args" : [
        "--data",
        "/home/我/Lib"
      ],
      "command" : "/usr/bin/orlatch-mcp"
    }
  }
})"_s);

    EXPECT_EQ(AIConnectFiles::mcpAddArguments(serverPath, {}),
              (QStringList{u"mcp"_s, u"add"_s, u"--scope"_s, u"user"_s, u"orlatch"_s, u"--"_s, serverPath}));
    // The "--" ends the options of "claude mcp add", so the --data after the server path reaches
    // the server and isn't taken as an option of claude itself. The folder with a space remains
    // one list element, because quoting is left to shellLine().
    EXPECT_EQ(AIConnectFiles::mcpAddArguments(serverPath, {u"--data"_s, u"/home/me/My Lib"_s}),
              (QStringList{u"mcp"_s, u"add"_s, u"--scope"_s, u"user"_s, u"orlatch"_s, u"--"_s, serverPath, u"--data"_s,
                           u"/home/me/My Lib"_s}));
}

TEST(AIConnectFiles, ShellLineQuotesWhatAShellWouldRead)
{
    // Words are left bare when they hold only characters a shell takes as they are; the cases show
    // letters, digits, - _ . / = : @ and Chinese characters. Anything else puts the whole word in
    // single quotes, where $, *, ~ and double quotes lose their meaning. A single quote can't
    // stand inside such quotes, so it's becomes 'it'\''s': close, an escaped quote, open again. An
    // empty word needs '' or it would vanish from the command line.
    const struct {
        QString word;
        QString written;
    } cases[] = {
        {u"claude"_s, u"claude"_s},
        {u"--scope"_s, u"--scope"_s},
        {u"/usr/lib/orlatch_1.2/orlatch-mcp"_s, u"/usr/lib/orlatch_1.2/orlatch-mcp"_s},
        {u"a=b:c@d"_s, u"a=b:c@d"_s},
        {u"/home/用户/录音"_s, u"/home/用户/录音"_s},
        {u"/home/me/My Lib"_s, u"'/home/me/My Lib'"_s},
        {u"it's"_s, u"'it'\\''s'"_s},
        {u"~/Lib"_s, u"'~/Lib'"_s},
        {u"$HOME"_s, u"'$HOME'"_s},
        {u"*.json"_s, u"'*.json'"_s},
        {u"a\"b"_s, u"'a\"b'"_s},
        {u"/home/我的 录音"_s, u"'/home/我的 录音'"_s},
        {u""_s, u"''"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::shellLine({c.word}), c.written) << c.word.toStdString();

    // The words are joined by single spaces, and only the path with a space is quoted, so the
    // result can be pasted into a terminal.
    EXPECT_EQ(AIConnectFiles::shellLine(QStringList{u"claude"_s} + AIConnectFiles::mcpAddArguments(serverPath, {})),
              u"claude mcp add --scope user orlatch -- '/opt/Orlatch App/bin/orlatch-mcp'"_s);
}

TEST(AIConnectFiles, TomlStrings)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {u""_s, u"\"\""_s},
        {u"/usr/bin/orlatch-mcp"_s, u"\"/usr/bin/orlatch-mcp\""_s},
        {u"C:\\a \"b\""_s, u"\"C:\\\\a \\\"b\\\"\""_s},
        {u"/home/用户/录音"_s, u"\"/home/用户/录音\""_s},
        {u"t\tn\nr\r"_s, u"\"t\\tn\\nr\\r\""_s},
        {u"\b\f\u001F\u007F"_s, u"\"\\u0008\\u000C\\u001F\\u007F\""_s},
        {u"😀é"_s, u"\"😀é\""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::tomlString(c.text), c.written) << c.text.toStdString();
}

TEST(AIConnectFiles, TableHeaders)
{
    const QStringList orlatch{u"mcp_servers"_s, u"orlatch"_s};
    // The path is the list of names between the dots, with spaces and quotes around a name
    // removed, so three spellings lead to the same table. A sub-table gives a longer path and
    // therefore doesn't equal its parent's. An empty list and an empty optional are different
    // results: "[...]" counts as a header without names, "[]" as no header.
    const struct {
        QString line;
        std::optional<QStringList> path;
    } cases[] = {
        {u"[mcp_servers.orlatch]"_s, orlatch},
        {u"[ mcp_servers . orlatch ]"_s, orlatch},
        {u"[mcp_servers.\"orlatch\"]"_s, orlatch},
        {u"[mcp_servers.orlatch] # ours"_s, orlatch},
        {u"[[mcp_servers.orlatch]]"_s, orlatch},
        {u"[mcp_servers.\"orlatch\"] # ours"_s, std::nullopt},
        {u"[mcp_servers.orlatch.env]"_s, QStringList{u"mcp_servers"_s, u"orlatch"_s, u"env"_s}},
        {u"[...]"_s, QStringList{}},
        {u"[]"_s, std::nullopt},
        {u"[a,b]"_s, std::nullopt},
        {u"[a.[b]]"_s, std::nullopt},
        {u"[a.\"\"]"_s, std::nullopt},
        {u"[a"_s, std::nullopt},
        {u"a = [1]"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::tableHeader(c.line), c.path) << c.line.toStdString();
}

TEST(AIConnectFiles, CodexEditOfExistingFiles)
{
    // No arguments and no approval, so an approval line found in an old table must be gone from
    // the result.
    const CodexTable plain{serverPath, {}, false};
    // Only command, args and the approval line are replaced; the rest of the table stays. In the
    // middle case the new lines stand where the old header stood, the four-line args array goes as
    // a whole, and startup_timeout_sec, the comment and the env sub-table remain. A new table is
    // appended after exactly one empty line, however many there were before. The text is refused
    // where an added table would clash with an inline or dotted orlatch entry, or would end up
    // inside an unclosed array.
    const struct {
        const char* what;
        QString before;
        std::optional<QString> after;
    } cases[] = {
        {"no file", u""_s, orlatchTable},
        {"one key without a line end", u"model = \"o3\""_s, u"model = \"o3\"\n\n"_s + orlatchTable},
        {"several empty lines at the end", u"model = \"o3\"\n\n\n\n"_s, u"model = \"o3\"\n\n"_s + orlatchTable},
        {"an unrelated table", u"[profiles.fast]\nmodel = \"o4\"\n"_s,
         u"[profiles.fast]\nmodel = \"o4\"\n\n"_s + orlatchTable},
        {"an old orlatch table",
         u"model = \"o3\"\n\n[mcp_servers.orlatch]\ncommand = \"/old/orlatch-mcp\"\nargs = []\n"_s,
         u"model = \"o3\"\n\n"_s + orlatchTable},
        {"a table in the middle with comments, keys of the user's and a sub-table: replaced where it stands",
         u"# my settings\n[mcp_servers.other]\ncommand = \"x\"\n\n[ mcp_servers.\"orlatch\" ]\ncommand = '/old'\n"
         u"startup_timeout_sec = 20\nargs = [\n  \"--data\",\n  \"/old\",\n]\n# keep?\n\n[mcp_servers.orlatch.env]\n"
         u"ORLATCH_KEY = \"mine\"\n\n# about the next table\n[profiles.fast]\nmodel = \"o4\"\n"_s,
         u"# my settings\n[mcp_servers.other]\ncommand = \"x\"\n\n"_s + orlatchTable
             + u"startup_timeout_sec = 20\n# keep?\n\n[mcp_servers.orlatch.env]\nORLATCH_KEY = \"mine\"\n\n"
               u"# about the next table\n[profiles.fast]\nmodel = \"o4\"\n"_s},
        {"the standing approval written again in its place",
         u"[mcp_servers.orlatch]\ndefault_tools_approval_mode = \"approve\"\ncommand = \"/old\"\n[tui]\nx = 1\n"_s,
         orlatchTable + u"[tui]\nx = 1\n"_s},
        {"two tables of ours are left to the user",
         u"[mcp_servers.orlatch]\ncommand = \"/a\"\n[mcp_servers.orlatch]\ncommand = \"/b\"\n"_s, std::nullopt},
        {"CRLF line ends", u"model = \"o3\"\r\n[tui]\r\nx = 1\r\n"_s,
         u"model = \"o3\"\n[tui]\nx = 1\n\n"_s + orlatchTable},
        {"a header inside a multi-line array stays",
         u"list = [\n[mcp_servers.orlatch]\n]\n"_s, u"list = [\n[mcp_servers.orlatch]\n]\n\n"_s + orlatchTable},
        {"an unclosed array hides the new header", u"list = [\"a\",\n"_s, std::nullopt},
        {"an inline entry under mcp_servers", u"[mcp_servers]\norlatch = { command = \"/x\" }\n"_s, std::nullopt},
        {"a dotted key at the root", u"mcp_servers.orlatch.command = \"/x\"\n"_s, std::nullopt},
        {"a dotted key under mcp_servers", u"[mcp_servers]\n\"orlatch\".args = []\n"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::codexConfig(c.before, plain), c.after) << c.what;
}

TEST(AIConnectFiles, CodexApprovalOnlyWhenAgreed)
{
    // Holds a space, double quotes, a backslash and Chinese characters, so both writing and
    // reading back have to deal with escapes.
    const QString path = u"/home/用户/a \"b\"\\orlatch-mcp"_s;
    EXPECT_EQ(AIConnectFiles::codexConfig(u""_s, CodexTable{path, {u"--data"_s, u"/L"_s}, true}),
              u"[mcp_servers.orlatch]\ncommand = \"/home/用户/a \\\"b\\\"\\\\orlatch-mcp\"\nargs = [\"--data\", \"/L\"]\n"
              u"default_tools_approval_mode = \"approve\"\n"_s);
    const auto withApproval = AIConnectFiles::codexConfig(u""_s, CodexTable{serverPath, {}, true});
    // Stops the test here if no text came back, because the next line dereferences the optional.
    ASSERT_TRUE(withApproval);
    EXPECT_TRUE(AIConnectFiles::codexApproves(*withApproval));
    EXPECT_FALSE(AIConnectFiles::codexApproves(orlatchTable));
    // What the file says goes back out unchanged, escapes and all.
    EXPECT_EQ(AIConnectFiles::codexCommand(*AIConnectFiles::codexConfig(u""_s, CodexTable{path, {}, false})), path);
}

TEST(AIConnectFiles, CodexReader)
{
    const struct {
        const char* what;
        QString text;
        std::optional<QString> command;
    } cases[] = {
        {"double quoted", orlatchTable, serverPath},
        {"single quoted", u"[mcp_servers.orlatch]\ncommand = '/a\\b'\n"_s, u"/a\\b"_s},
        {"escapes taken literally", u"[mcp_servers.orlatch]\ncommand = \"/a\\\\b\\\"c\\n\"\n"_s, u"/a\\b\"cn"_s},
        {"unquoted", u"[mcp_servers.orlatch]\ncommand = /usr/bin/x\n"_s, std::nullopt},
        {"unclosed", u"[mcp_servers.orlatch]\ncommand = \"/usr/bin/x\n"_s, std::nullopt},
        {"the first command line decides", u"[mcp_servers.orlatch]\ncommand = 7\ncommand = \"/x\"\n"_s, std::nullopt},
        {"commented out", u"[mcp_servers.orlatch]\n# command = \"/x\"\n"_s, std::nullopt},
        {"in a sub-table", u"[mcp_servers.orlatch.env]\ncommand = \"/x\"\n"_s, std::nullopt},
        {"another server", u"[mcp_servers.other]\ncommand = \"/x\"\n"_s, std::nullopt},
        {"no table", u"command = \"/x\"\n"_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::codexCommand(c.text), c.command) << c.what;
}

TEST(AIConnectFiles, TheWholeRegisteredCommandIsCompared)
{
    const QStringList data{u"--data"_s, u"/home/me/Lib"_s};
    const QString shown = u"orlatch:\n  Scope: User config\n  Type: stdio\n  Command: /usr/bin/orlatch-mcp\n"
                          u"  Args: --data /home/me/Lib\n"_s;
    // The output shows the arguments joined by spaces, without quotes, so the comparison is
    // between whole lines and every space counts. "Lib " with its final space matches only output
    // that has that space too; trimming the line would make two different folders look the same.
    // The command must match to its end as well, or /usr/bin/orlatch-mcp-old would pass for
    // /usr/bin/orlatch-mcp.
    const struct {
        const char* what;
        QString output;
        QStringList arguments;
        bool same;
    } cases[] = {
        {"the same command and arguments", shown, data, true},
        {"another data root", shown, {u"--data"_s, u"/home/me/Other"_s}, false},
        {"no arguments now", shown, {}, false},
        {"no arguments then and now", u"  Command: /usr/bin/orlatch-mcp\n  Args: \n"_s, {}, true},
        {"a data folder whose name ends in a space",
         u"  Command: /usr/bin/orlatch-mcp\n  Args: --data /home/me/Lib \n"_s, {u"--data"_s, u"/home/me/Lib "_s}, true},
        {"the same folder without that space", u"  Command: /usr/bin/orlatch-mcp\n  Args: --data /home/me/Lib\r\n"_s,
         {u"--data"_s, u"/home/me/Lib "_s}, false},
        {"a longer command", u"  Command: /usr/bin/orlatch-mcp-old\n  Args: \n"_s, {}, false},
        {"no command line", u"  Args: \n"_s, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIConnectFiles::claudeCodeShows(c.output, u"/usr/bin/orlatch-mcp"_s, c.arguments), c.same) << c.what;

    const struct {
        const char* what;
        QString text;
        std::optional<QStringList> arguments;
    } codex[] = {
        {"none written", u"[mcp_servers.orlatch]\ncommand = \"/x\"\n"_s, QStringList{}},
        {"empty", orlatchTable, QStringList{}},
        {"basic strings", u"[mcp_servers.orlatch]\nargs = [\"--data\", \"/a \\\"b\\\"\\u00e9\"]\n"_s,
         QStringList{u"--data"_s, u"/a \"b\"\u00e9"_s}},
        {"literal strings", u"[mcp_servers.orlatch]\nargs = ['--data','C:\\x']\n"_s, QStringList{u"--data"_s, u"C:\\x"_s}},
        {"in a sub-table only", u"[mcp_servers.orlatch.env]\nargs = [\"a\"]\n"_s, QStringList{}},
        {"not an array", u"[mcp_servers.orlatch]\nargs = \"--data\"\n"_s, std::nullopt},
        {"over several lines", u"[mcp_servers.orlatch]\nargs = [\n  \"--data\",\n]\n"_s, std::nullopt},
        {"not strings", u"[mcp_servers.orlatch]\nargs = [1]\n"_s, std::nullopt},
    };
    for (const auto& c : codex)
        EXPECT_EQ(AIConnectFiles::codexArguments(c.text), c.arguments) << c.what;

    const QByteArray manifest = AIConnectFiles::manifestBytes(u"/x"_s, data, u"1.0.0"_s);
    // A round trip through the manifest: the arguments come back in the same order and number.
    EXPECT_EQ(AIConnectFiles::manifestArguments(manifest), data);
    // The same distinction as for Codex: a number among the arguments makes the whole list
    // unreadable, whereas a manifest without "args" counts as having none.
    EXPECT_EQ(AIConnectFiles::manifestArguments(R"({"server":{"mcp_config":{"command":"/x","args":[1]}}})"), std::nullopt);
    EXPECT_EQ(AIConnectFiles::manifestArguments(R"({"server":{"mcp_config":{"command":"/x"}}})"), QStringList{});
}
