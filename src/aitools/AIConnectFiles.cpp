/*
 * Turns a server path and its arguments into the texts that register the tool server with the
 * assistants, and reads such texts back so that an entry can be compared with the running copy.
 * The functions work on strings and bytes alone; reading and writing files is up to the caller.
 * The Codex functions share scanToml, which splits a config into lines and marks which table each
 * belongs to, so that an edit can leave the user's other lines in place. A reader gives no value
 * for text it can't make sense of, which differs from an empty result such as a server without
 * arguments.
 */
#include "aitools/AIConnectFiles.h"

#include "base/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace AIConnectFiles {

namespace {

// The tab is tested by itself because Unicode classes it as a control character, not as a space
// separator. Line ends don't count as blanks here.
bool isSpaceOrTab(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

// Trimmed of Unicode space separators and tabs, as the scan reads a line.
QString trimmed(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpaceOrTab(s[begin].unicode()))
        ++begin;
    while (end > begin && isSpaceOrTab(s[end - 1].unicode()))
        --end;
    return s.mid(begin, end - begin);
}

// Drops blanks and quotes from both ends in any mix, without asking that the quotes pair up: `
// "env" ` gives `env`. Quotes inside the text stay.
QString stripKeyPart(const QString& s)
{
    const auto strip = [](QChar c) { return isSpaceOrTab(c.unicode()) || c == u'"' || c == u'\''; };
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && strip(s[begin]))
        ++begin;
    while (end > begin && strip(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Each part is stripped after the split, so `mcp_servers . "x"` and `mcp_servers.x` give the same
// two parts. Doubled dots add no empty part.
QStringList keyParts(const QString& key)
{
    QStringList parts;
    for (const QString& segment : key.split(u'.', Qt::SkipEmptyParts))
        parts.append(stripKeyPart(segment));
    return parts;
}

Json::Value stringArray(const QStringList& list)
{
    Json::Array array;
    for (const QString& s : list)
        array.emplace_back(s);
    return array;
}

// Sorted keys make the order in which the objects below are written irrelevant to the output.
const Json::Format bundleFormat{true, Json::Keys::sorted, Json::Slashes::plain};

// With `exactly` false, sub-tables such as the server's `env` match too; with it true, just the
// server's own two-part table does.
bool isOrlatchPath(const QStringList& path, bool exactly)
{
    if (path.size() < 2 || path[0] != u"mcp_servers"_s || path[1] != serverName)
        return false;
    return !exactly || path.size() == 2;
}

// The bracket count of one line that is not a header; quotes end with the line.
int bracketCount(const QString& line)
{
    // The quote state starts afresh with each call. In `args = ["a]", # ]` the result is 1: the
    // bracket inside the quotes and the one after the `#` are not counted.
    enum class Quote { none, dbl, sgl } quote = Quote::none;
    bool escape = false;
    int count = 0;
    for (QChar c : line) {
        if (quote == Quote::none) {
            if (c == u'"')
                quote = Quote::dbl;
            else if (c == u'\'')
                quote = Quote::sgl;
            else if (c == u'#')
                break;
            else if (c == u'[')
                ++count;
            else if (c == u']')
                --count;
        } else if (escape) {
            escape = false;
        } else if (c == u'\\' && quote == Quote::dbl) {
            // TOML has escapes in double quotes but not in single ones, so the literal `'C:\'`
            // ends at its second quote, while `"\""` must not end at its middle one.
            escape = true;
        } else if ((quote == Quote::dbl && c == u'"') || (quote == Quote::sgl && c == u'\'')) {
            quote = Quote::none;
        }
    }
    return count;
}

// Finds a server entry made without a header of its own: a key named serverName under
// `[mcp_servers]`, or a dotted key starting with `mcp_servers` and serverName at the top level.
// codexConfig declines to edit such a file, since adding a table would define the same entry
// twice.
bool definesEntry(const QString& trimmedLine, const QStringList& table)
{
    if (!trimmedLine.contains(u'=') || trimmedLine.startsWith(u'#'))
        return false;
    const QStringList stretches = trimmedLine.split(u'=', Qt::SkipEmptyParts);
    // A line of nothing but `=` leaves no stretches, and first() needs at least one.
    if (stretches.isEmpty())
        return false;
    const QStringList parts = keyParts(trimmed(stretches.first()));
    if (table == QStringList{u"mcp_servers"_s})
        return !parts.isEmpty() && parts[0] == serverName;
    if (table.isEmpty())
        return parts.size() >= 2 && parts[0] == u"mcp_servers"_s && parts[1] == serverName;
    return false;
}

// A key of the table that the edit writes itself.
bool isOwnKey(const QString& trimmedLine)
{
    if (trimmedLine.startsWith(u'#') || !trimmedLine.contains(u'='))
        return false;
    const QString key = stripKeyPart(trimmedLine.left(trimmedLine.indexOf(u'=')));
    // The approval key belongs here even though codexTableText writes it just on request: an edit
    // without approval thereby removes an approval that stood in the table before.
    return key == u"command"_s || key == u"args"_s || key == u"default_tools_approval_mode"_s;
}

}  // namespace

QString readmeText()
{
    return QStringList{
        u"# Orlatch for Claude"_s,
        QString(),
        u"Starts orlatch-mcp, installed with Orlatch, which reads the recordings Orlatch made on this computer."_s,
        webSite + u" \u00B7 source: "_s + sourceAddress,
    }
        .join(u'\n');
}

// The server is not packed into the bundle: `command` holds the path given by the caller, and
// `entry_point` names the read-me, which makeExtensionBundle puts beside the manifest under
// exactly that name.
Json::Value manifest(const QString& server, const QStringList& arguments, const QString& version)
{
    const auto tool = [](const QString& name, const QString& description) {
        return Json::Value(Json::Object{{u"name"_s, name}, {u"description"_s, description}});
    };
    return Json::Object{
        {u"manifest_version"_s, u"0.3"_s},
        {u"name"_s, serverName},
        {u"display_name"_s, u"Orlatch"_s},
        {u"version"_s, version},
        {u"description"_s,
         u"Ask Claude about your Orlatch recordings: talks, classes, meetings and videos recorded on this computer."_s},
        {u"long_description"_s,
         u"Lets Claude search and read the recordings Orlatch made on this computer: transcripts with speaker names, "
         u"AI notes, your marks and the words on slides. Answers link to the moment in the recording. Read-only; "
         u"Orlatch doesn't need to be open. Everything stays on this computer until Claude reads it."_s},
        {u"author"_s, Json::Object{{u"name"_s, u"Orlatch"_s}, {u"url"_s, webSite}}},
        {u"homepage"_s, webSite},
        {u"support"_s, webSite},
        {u"icon"_s, u"icon.png"_s},
        {u"server"_s,
         Json::Object{
             {u"type"_s, u"binary"_s},
             {u"entry_point"_s, u"README.md"_s},
             {u"mcp_config"_s, Json::Object{{u"command"_s, server}, {u"args"_s, stringArray(arguments)}}},
         }},
        {u"tools"_s,
         Json::Array{
             tool(u"list_recordings"_s, u"List recordings by date, title or series"_s),
             tool(u"search_recordings"_s, u"Find where something was said"_s),
             tool(u"get_transcript"_s, u"Read a transcript with times and speakers"_s),
             tool(u"get_notes"_s, u"Read AI notes, marks and slide text"_s),
             tool(u"open_in_orlatch"_s, u"Play a recording in Orlatch from a moment"_s),
         }},
        {u"keywords"_s, stringArray({u"recordings"_s, u"transcripts"_s, u"meetings"_s, u"lectures"_s, u"notes"_s})},
        {u"license"_s, u"MIT"_s},
        // Claude's desktop app has no official Linux build; an unofficial one installs this by hand.
        {u"compatibility"_s, Json::Object{{u"platforms"_s, stringArray({u"linux"_s})}}},
    };
}

// An exception from Json::write passes through to the caller, whereas mcpServersJSON answers an
// encoding error with an empty text.
QByteArray manifestBytes(const QString& server, const QStringList& arguments, const QString& version)
{
    return Json::write(manifest(server, arguments, version), bundleFormat);
}

// Every level is checked before the next is entered, so a broken or foreign manifest gives no
// value instead of an empty command.
std::optional<QString> manifestCommand(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = Json::document(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue server = doc.object().value(u"server"_s);
    if (!server.isObject())
        return std::nullopt;
    const QJsonValue config = server.toObject().value(u"mcp_config"_s);
    if (!config.isObject())
        return std::nullopt;
    const QJsonValue command = config.toObject().value(u"command"_s);
    if (!command.isString())
        return std::nullopt;
    return command.toString();
}

std::optional<QStringList> manifestArguments(const QByteArray& bytes)
{
    // Once this passes, `server` and `mcp_config` are known to be objects, which is why the chain
    // below walks through them unchecked.
    if (!manifestCommand(bytes))
        return std::nullopt;
    const QJsonValue args =
        Json::document(bytes).object().value(u"server"_s).toObject().value(u"mcp_config"_s).toObject().value(u"args"_s);
    // A manifest without `args` starts the server with none, so this is a valid empty list; `args`
    // of another type gives no value.
    if (args.isUndefined())
        return QStringList{};
    if (!args.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : args.toArray()) {
        // One item that isn't a string voids the whole list. Skipping it would yield a shorter
        // list that could wrongly equal the expected one.
        if (!v.isString())
            return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

namespace {

// What a "Label: value" line shows after its label and the one space that follows it,
// kept to its end: a path may end in a space.
QString shownValue(QString line, qsizetype labelSize)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    qsizetype start = 0;
    while (start < line.size() && line[start].isSpace())
        ++start;
    // `labelSize` includes the colon. For `  Command: /opt/x` and 8, start is 2, the rest from
    // position 10 is ` /opt/x`, and dropping one space leaves `/opt/x`.
    QString value = line.mid(start + labelSize);
    if (value.startsWith(u' '))
        value.remove(0, 1);
    return value;
}

}  // namespace

bool claudeCodeShows(const QString& output, const QString& server, const QStringList& arguments)
{
    std::optional<QString> command;
    std::optional<QString> args;
    // The first line with each label counts, later ones are ignored. The trimmed copy serves to
    // find the label; the raw line goes to shownValue, because trimming would cut a space that
    // ends a path.
    for (const QString& raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!command && line.startsWith(u"Command:"_s))
            command = shownValue(raw, 8);
        else if (!args && line.startsWith(u"Args:"_s))
            args = shownValue(raw, 5);
    }
    // A missing `Command:` line can't equal any server path, even an empty one, while a missing
    // `Args:` line equals an empty argument list. Arguments are compared as one text joined with
    // spaces, as in `--data /home/me/rec`.
    return command == server && args.value_or(QString()) == arguments.join(u' ');
}

QString mcpServersJSON(const QString& server, const QStringList& arguments)
{
    const Json::Value entry = Json::Object{
        {u"mcpServers"_s,
         Json::Object{{serverName, Json::Object{{u"command"_s, server}, {u"args"_s, stringArray(arguments)}}}}},
    };
    try {
        const QByteArray bytes = Json::write(entry, bundleFormat);
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        // The decoder does its work on conversion to QString, so hasError() may be asked only
        // after `text` has been built.
        QString text = decode(bytes);
        return decode.hasError() ? QString() : text;
    } catch (const Json::EncodingError&) {
        return {};
    }
}

// The `--` ends the options of the registration command, so that a server argument such as
// `--data` is passed on to the server instead of being taken as an option of `mcp add`.
QStringList mcpAddArguments(const QString& server, const QStringList& arguments)
{
    return QStringList{u"mcp"_s, u"add"_s, u"--scope"_s, u"user"_s, serverName, u"--"_s, server} + arguments;
}

// Words made of letters, digits and the listed signs stay bare; others go into single quotes. An
// inner quote closes the string, adds an escaped quote and opens it again: `it's` becomes
// `'it'\''s'`.
QString shellLine(const QStringList& words)
{
    static const QString plain = u"-_./=:@"_s;
    QStringList out;
    for (const QString& word : words) {
        // An empty word must become `''`, or it would vanish from the line and shift the arguments
        // after it.
        bool bare = !word.isEmpty();
        for (char32_t c : word.toUcs4()) {
            // The test for ASCII comes first because a code point beyond 16 bits doesn't fit the
            // QChar built after it.
            if (!QChar::isLetter(c) && !QChar::isNumber(c) && !(c < 0x80 && plain.contains(QChar(c)))) {
                bare = false;
                break;
            }
        }
        if (bare)
            out.append(word);
        else
            out.append(u'\'' + QString(word).replace(u"'"_s, u"'\\''"_s) + u'\'');
    }
    return out.join(u' ');
}

// Writes a double-quoted TOML string on a single line. Raw line breaks would split the value
// across lines, which scanToml and the readers take one by one. codexArguments undoes every escape
// made here.
QString tomlString(const QString& text)
{
    QString out = u"\""_s;
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\t': out += u"\\t"_s; break;
        case U'\n': out += u"\\n"_s; break;
        case U'\r': out += u"\\r"_s; break;
        case U'"': out += u"\\\""_s; break;
        case U'\\': out += u"\\\\"_s; break;
        default:
            if (c < 0x20 || c == 0x7F)
                out += u"\\u"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out + u'"';
}

// Expects a line already trimmed and returns the table's path, so `[a.b] # note` gives `a` and
// `b`. Double brackets give the same path as single ones.
std::optional<QStringList> tableHeader(const QString& trimmedLine)
{
    QString line = trimmedLine;
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype hash = line.indexOf(u'#');
    if (hash >= 0) {
        const QString before = line.left(hash);
        // After a quote, the `#` may be part of a quoted name, so the line is cut only when no
        // quote comes before it.
        if (!before.contains(u'"') && !before.contains(u'\''))
            line = trimmed(before);
    }
    QString inside;
    if (line.startsWith(u"[["_s) && line.endsWith(u"]]"_s))
        inside = line.size() >= 4 ? line.mid(2, line.size() - 4) : QString();
    else if (line.startsWith(u'[') && line.endsWith(u']'))
        inside = line.size() >= 2 ? line.mid(1, line.size() - 2) : QString();
    else
        return std::nullopt;
    // A comma or an inner bracket points to the contents of an array, not to a table name.
    if (inside.isEmpty() || inside.contains(u',') || inside.contains(u'['))
        return std::nullopt;
    QStringList path;
    for (const QString& segment : inside.split(u'.', Qt::SkipEmptyParts)) {
        const QString part = stripKeyPart(segment);
        if (part.isEmpty())
            return std::nullopt;
        path.append(part);
    }
    return path;
}

std::vector<TomlLine> scanToml(const QString& text)
{
    std::vector<TomlLine> lines;
    QStringList table;
    int depth = 0;
    // Windows line ends become plain ones, and codexConfig joins with those, so an edited config
    // has `\n` throughout. A final line end shows up as an empty last line, which lets the join
    // restore it.
    for (const QString& raw : QString(text).replace(u"\r\n"_s, u"\n"_s).split(u'\n')) {
        TomlLine line;
        line.text = raw;
        const QString trim = trimmed(raw);
        // Inside an open multi-line array a line like `["x"]` looks like a header, hence the test
        // is made at depth 0 only.
        std::optional<QStringList> header = depth == 0 ? tableHeader(trim) : std::nullopt;
        if (header) {
            line.header = header;
            table = *header;
        } else {
            // Without the floor of 0, one stray closing bracket would make the depth negative and
            // hide the headers that follow.
            depth = std::max(0, depth + bracketCount(trim));
            line.definesInline = definesEntry(trim, table);
        }
        // The table was updated above, so a header line counts as part of the table it opens. Code
        // looking for keys has to exclude headers itself.
        line.inOrlatch = isOrlatchPath(table, false);
        line.inOrlatchMain = isOrlatchPath(table, true);
        lines.push_back(std::move(line));
    }
    return lines;
}

QString codexTableText(const CodexTable& table)
{
    QStringList args;
    for (const QString& a : table.arguments)
        args.append(tomlString(a));
    // The header is spelled out here while isOrlatchPath compares with serverName. Both must name
    // the same table, or the final count in codexConfig finds no header and every edit is refused.
    QString out = u"[mcp_servers.orlatch]\n"_s;
    out += u"command = "_s + tomlString(table.server) + u'\n';
    out += u"args = ["_s + args.join(u", "_s) + u"]\n"_s;
    if (table.approveTools)
        out += u"default_tools_approval_mode = \"approve\"\n"_s;
    return out;
}

// Returns the whole new config, or no value when the entry is defined inline or its table occurs
// more than once; the caller must then leave the file as it is.
std::optional<QString> codexConfig(const QString& current, const CodexTable& table)
{
    const auto lines = scanToml(current);
    int ownTables = 0;
    for (const TomlLine& line : lines) {
        if (line.definesInline)
            return std::nullopt;
        if (line.header && isOrlatchPath(*line.header, true))
            ++ownTables;
    }
    if (ownTables > 1)
        return std::nullopt;
    QString text;
    if (ownTables == 1) {
        // Replaced where it stands: only our own keys are written anew; the user's other
        // keys, comments and sub-tables (the server's env with its keys) stay.
        QStringList kept;
        int skipping = 0;  // the open brackets of a dropped multi-line value
        for (const TomlLine& line : lines) {
            const QString trim = trimmed(line.text);
            if (skipping > 0) {
                // The line that closes the value is dropped as well. For `args = [`, `"a",`, `]`
                // the count runs 1, 1, 0, and copying resumes with the line after the bracket.
                skipping = std::max(0, skipping + bracketCount(trim));
                continue;
            }
            if (line.header && isOrlatchPath(*line.header, true)) {
                // Without chopping the last line end, the split would add an empty line to the
                // table at every edit.
                kept.append(codexTableText(table).chopped(1).split(u'\n'));
                continue;
            }
            // inOrlatchMain is false in sub-tables, so a key named `command` or `args` under the
            // server's `env` is kept.
            if (line.inOrlatchMain && !line.header && isOwnKey(trim)) {
                skipping = std::max(0, bracketCount(trim));
                continue;
            }
            kept.append(line.text);
        }
        text = kept.join(u'\n');
    } else {
        QStringList kept;
        for (const TomlLine& line : lines)
            kept.append(line.text);
        text = kept.join(u'\n');
        // Leaves exactly one blank line before the new table: `a = 1` followed by three line ends
        // is cut to one, then gets one more. An empty config starts directly with the table.
        while (text.endsWith(u"\n\n"_s))
            text.chop(1);
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        if (!text.isEmpty())
            text += u'\n';
        text += codexTableText(table);
    }

    // Scans the result again as a check. If the user's text ends inside an unclosed `[`, for
    // instance, the appended header is read as array content, the count is 0 and no edit is
    // returned.
    int headers = 0;
    for (const TomlLine& line : scanToml(text))
        headers += line.header && isOrlatchPath(*line.header, true) ? 1 : 0;
    if (headers != 1)
        return std::nullopt;
    return text;
}

std::optional<QString> codexCommand(const QString& text)
{
    for (const TomlLine& line : scanToml(text)) {
        if (!line.inOrlatchMain)
            continue;
        const QString trim = trimmed(line.text);
        if (!trim.startsWith(u"command"_s) || !trim.contains(u'='))
            continue;
        const QString value = trimmed(trim.mid(trim.indexOf(u'=') + 1));
        if (value.startsWith(u'\'')) {
            // A single-quoted value is taken as it stands up to the next single quote; whatever
            // follows, such as a comment, is ignored.
            const qsizetype close = value.indexOf(u'\'', 1);
            if (close < 0)
                return std::nullopt;
            return value.mid(1, close - 1);
        }
        if (value.startsWith(u'"')) {
            QString out;
            for (qsizetype i = 1; i < value.size(); ++i) {
                if (value[i] == u'\\') {
                    if (++i < value.size())
                        out += value[i];
                } else if (value[i] == u'"') {
                    return out;
                } else {
                    out += value[i];
                }
            }
            // A value without its closing quote is unreadable, and the search doesn't go on to
            // later lines.
            return std::nullopt;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QStringList> codexArguments(const QString& text)
{
    for (const TomlLine& line : scanToml(text)) {
        const QString trim = trimmed(line.text);
        if (!line.inOrlatchMain || line.header || !trim.startsWith(u"args"_s) || !trim.contains(u'='))
            continue;
        // The whole key is compared, so a longer key that merely begins with `args` is passed
        // over.
        if (trimmed(trim.left(trim.indexOf(u'='))) != u"args"_s)
            continue;
        const QString value = trimmed(trim.mid(trim.indexOf(u'=') + 1));
        if (!value.startsWith(u'['))
            return std::nullopt;
        QStringList out;
        qsizetype i = 1;
        // Items and commas must alternate: `["a" "b"]` and `[, "a"]` are refused, while a comma
        // before the closing bracket is accepted, as TOML allows.
        bool expectItem = true;
        while (i < value.size()) {
            const QChar c = value[i];
            if (isSpaceOrTab(c.unicode())) {
                ++i;
            } else if (c == u']') {
                return out;
            } else if (c == u',' && !expectItem) {
                expectItem = true;
                ++i;
            } else if (c == u'\'' && expectItem) {
                const qsizetype close = value.indexOf(u'\'', i + 1);
                if (close < 0)
                    return std::nullopt;
                out.append(value.mid(i + 1, close - i - 1));
                i = close + 1;
                expectItem = false;
            } else if (c == u'"' && expectItem) {
                QString item;
                // Ends with `i` on the closing quote, or at the end of the value when there is
                // none, which is refused below.
                for (++i; i < value.size() && value[i] != u'"'; ++i) {
                    if (value[i] != u'\\') {
                        item += value[i];
                        continue;
                    }
                    if (++i >= value.size())
                        return std::nullopt;
                    const QChar e = value[i];
                    // The two strings run in parallel: the position of the escape letter in the
                    // first picks its character from the second, so their order must stay matched.
                    static const QString simple = u"btnfr\"\\"_s;
                    static const QString meant = u"\b\t\n\f\r\"\\"_s;
                    if (const qsizetype k = simple.indexOf(e); k >= 0) {
                        item += meant[k];
                    } else if (e == u'u' || e == u'U') {
                        const int digits = e == u'u' ? 4 : 8;
                        bool ok = false;
                        const uint code = value.mid(i + 1, digits).toUInt(&ok, 16);
                        // The length is tested too because toUInt would accept fewer digits when
                        // the value ends early.
                        if (!ok || value.mid(i + 1, digits).size() != digits)
                            return std::nullopt;
                        const char32_t scalar = code;
                        item += QString::fromUcs4(&scalar, 1);
                        // Moves from the `u` to the last digit; the loop's own step then goes on
                        // to the next character.
                        i += digits;
                    } else {
                        return std::nullopt;
                    }
                }
                if (i >= value.size())
                    return std::nullopt;
                out.append(item);
                ++i;
                expectItem = false;
            } else {
                return std::nullopt;
            }
        }
        // The value ended before its `]`, which is also how an array spread over several lines
        // ends up: just the line with the key is read.
        return std::nullopt;
    }
    // No `args` key in the table, or no table at all, reads as no arguments.
    return QStringList{};
}

bool codexApproves(const QString& text)
{
    // Spaces and tabs are removed before comparing, so the line codexTableText writes is
    // recognised with any spacing. Another value, or the same key in a sub-table, is not an
    // approval.
    for (const TomlLine& line : scanToml(text)) {
        if (line.inOrlatchMain && !line.header
            && QString(line.text).remove(u' ').remove(u'\t') == u"default_tools_approval_mode=\"approve\""_s)
            return true;
    }
    return false;
}

}  // namespace AIConnectFiles
