/*
 * Checks that the tools' replies stay the same to the byte wherever the index keeps the
 * recordings. canaryLibrary writes a fixed library of awkward recordings, replies runs a fixed
 * list of calls over it, and expectReplies compares each call, error flag and text hash with
 * replies.sha256, in order. The test repeats this in four storage states, with clock, time zone,
 * links and URL opener pinned. The library's contents and the order of the calls are therefore
 * part of the expected data: changing either means changing the hashes too.
 */
#include "mcp/Fixture.h"
#include "mcp/LocalLinks.h"
#include "mcp/Tools.h"

#include "mcp/LibraryIndex.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Fixture::utc;

namespace {

// What people and models type into names and texts: markup, a picture tag, a right-to-left
// override, 300 CJK characters, line breaks and emoji.
const QString cjk300 = [] {
    QString s;
    // The largest offset is 299 * 37 = 11063, so the modulo never wraps: the 300 characters all
    // differ and stay within the CJK block from 0x4E00.
    for (int i = 0; i < 300; ++i)
        s += QChar(char16_t(0x4E00 + (i * 37) % 20000));
    return s;
}();
// Built from cjk300, which must stay above it: globals in one file are initialised in order of
// definition.
const QString canaryText = u"<b>bold</b> <img src=x onerror=alert(1)> \u202Eevil\u202C 🎙️👩‍💻 line\nbreak "_s + cjk300;

// A library with every shape of recording the replies treat apart.
void canaryLibrary(const QString& root)
{
    AIReadFile talk = Fixture::recording(u"2025-03-07_101500"_s, u"Design <img src=x> \u202Ereview\u202C 🎙️\nsecond line"_s,
                                         utc(2025, 3, 7, 9, 15));
    talk.kind = u"in-person"_s;
    talk.series = u"<b>Series</b>\n第二行 😀"_s;
    talk.speakers = {u"Ann <i>"_s, u"\u202EBob"_s, u"说话人 3"_s};
    const QStringList said = {u"an ibex appeared near the 调度 scheduler"_s, canaryText,
                              u"  padded on both sides  "_s, u"   "_s, u"line one\nline two"_s,
                              u"Ann <i>: a line that starts like a speaker's"_s, u"预算 budget 😀 and pricing"_s};
    // Speakers change every three paragraphs and every fifth paragraph has none: 0 to 2 are Ann, 3
    // is Bob, 4 nobody, 5 Bob again.
    for (int i = 0; i < 700; ++i) {
        std::optional<QString> speaker;
        if (i % 5 != 4)
            speaker = talk.speakers[(i / 3) % 3];
        // Comes last so that it wins over the rule above: paragraph 304 would have no speaker, but
        // gets the empty name.
        if (i % 97 == 13)
            speaker = QString();  // a speaker with an empty name
        // Each paragraph lasts 9 seconds with half a second of silence after it. The seven texts
        // repeat, so the number at the end keeps every paragraph distinct.
        talk.paragraphs.push_back({i * 9.5, i * 9.5 + 9.0, speaker, said[i % said.size()] + u' ' + QString::number(i)});
    }
    // One unbroken run of 13,000 characters, starting just after paragraph 699 ends at 6649.5,
    // tries the paging and cutting on a paragraph with no place to break.
    talk.paragraphs.push_back({6650, 6655, std::nullopt, QString(13'000, u'x')});
    talk.paragraphs.push_back({6655.2, 6655.7, talk.speakers[0], u"after the long one"_s});
    talk.duration = 6700;
    talk.notes = u"## Summary\n<script>alert(1)</script> [00:04:24] decided on https://example.com/a/b 😀\n"_s + cjk300;
    // The marks are out of time order, one has no text and one falls on half a second.
    talk.marks = {{3725, u""_s}, {75.5, canaryText}, {600, u"budget"_s}};
    for (int i = 0; i < 300; ++i)
        talk.slides.push_back({i * 20.0, u"Slide %1 <h1>heading</h1>\n"_s.arg(i) + cjk300.left(40) + u"\n🎙️"_s});
    Fixture::write(root, talk);

    AIReadFile empty = Fixture::recording(u"2025-03-06_080000"_s, u"Empty notes"_s, utc(2025, 3, 6, 7));
    empty.kind = u"webinar"_s;
    empty.series = QString();
    // Notes that are present but empty, unlike a recording that has none at all.
    empty.notes = QString();
    Fixture::write(root, empty);

    // Its folder is named otherwise than its id.
    AIReadFile moved = Fixture::recording(u"2025-03-05_120000"_s, u"Moved folder"_s, utc(2025, 3, 5, 11),
                                          {{0, 30, std::nullopt, u"words in a moved folder, pricing"_s}});
    // The word is in no transcript, so the search for "zebra" can find this recording only through
    // its notes.
    moved.notes = u"Only the notes say zebra."_s;
    Fixture::write(root, moved, u"folder-x"_s);

    // Two files with one id: the newer is the one found.
    for (int day : {3, 4})
        Fixture::write(root, Fixture::recording(u"twin"_s, u"Twin of the %1th"_s.arg(day), utc(2025, 3, day, 10),
                                                {{0, 5, std::nullopt, u"twin words %1"_s.arg(day)}}),
                       u"twin-%1"_s.arg(day));
    // The id holds characters that have a meaning of their own in a URL, which matters when a link
    // is built from it.
    Fixture::write(root, Fixture::recording(u"x?t=9#y"_s, u"Odd id"_s, utc(2025, 3, 2, 10)), u"odd"_s);

    AIReadFile zero = Fixture::recording(u"zero"_s, u"Version zero"_s, utc(2025, 2, 27, 10),
                                         {{0, 5, std::nullopt, u"an old format"_s}});
    // Versions 0 and 2 are written so that the calls below ask for recordings in a format other
    // than the usual one.
    zero.version = 0;
    Fixture::write(root, zero);
    AIReadFile two = Fixture::recording(u"two"_s, u"Version two"_s, utc(2025, 2, 26, 10));
    two.version = 2;
    Fixture::write(root, two);
    // This is valid JSON, so it gets past the parser and lacks everything but the id.
    writeFile(root + u"/Sessions/broken/ai-read.json"_s, "{\"id\":\"broken\"}");

    // Forty plain lectures give the lists something to page through. Each is a day and 61 seconds
    // later than the one before, so no two share a date or a minute of the day.
    for (int i = 0; i < 40; ++i) {
        AIReadFile f = Fixture::recording(u"r%1"_s.arg(i, 2, 10, QChar(u'0')), u"Lecture %1 %2"_s.arg(i).arg(i % 2 ? u"odd"_s : u"even"_s),
                                          utc(2025, 1, 1, 8).addDays(i).addSecs(i * 61),
                                          {{0, 20, i % 3 ? std::optional(u"Ann"_s) : std::nullopt, u"lecture %1 on pricing"_s.arg(i)}});
        // Lengths run from 29.9 seconds upwards in steps of three minutes, the first just short of
        // half a minute.
        f.duration = 29.9 + i * 180;
        if (i % 4 == 0)
            f.series = u"Physics 101"_s;
        // r06 gets notes and r07 doesn't; get_notes is asked for both.
        if (i % 6 == 0)
            f.notes = u"notes of lecture %1"_s.arg(i);
        Fixture::write(root, f);
    }
}

// QJsonObject keeps its keys sorted, so the order in which members are written here doesn't show
// in the JSON that is compared.
QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& [k, v] : members)
        o.insert(k, v);
    return o;
}

// Every tool's replies over the library, one JSON line each: the call and what came back.
QByteArray replies(const Tools& tools)
{
    QByteArray out;
    // Records the call and also returns the reply, because the paging below needs its last line to
    // ask for the next page.
    const auto call = [&](const QString& name, const QJsonObject& arguments) {
        const Tools::Reply reply = tools.call(name, arguments);
        out += QJsonDocument(object({{u"tool"_s, name}, {u"arguments"_s, arguments}, {u"isError"_s, reply.isError},
                                     {u"text"_s, reply.text}}))
                   .toJson(QJsonDocument::Compact)
               + '\n';
        return reply;
    };
    // Besides ordinary filters this tries a limit of 0 and one far too large, an offset past the
    // end, and a title that matches nothing.
    for (const QJsonObject& a :
         {QJsonObject(), object({{u"offset"_s, 30}}), object({{u"limit"_s, 0}}), object({{u"limit"_s, 5000}}),
          object({{u"title"_s, u"<img"_s}}), object({{u"title"_s, u"LECTURE 1"_s}, {u"limit"_s, 3}, {u"offset"_s, 2}}),
          object({{u"series"_s, u"physics"_s}}), object({{u"series"_s, u"第二行"_s}}),
          object({{u"from"_s, u"2025-01-10"_s}, {u"to"_s, u"2025-01-12"_s}}), object({{u"offset"_s, 1000}}),
          object({{u"title"_s, u"nope"_s}})})
        call(u"list_recordings"_s, a);

    // The long talk page by page, then windows of it.
    QJsonObject page = object({{u"id"_s, u"2025-03-07_101500"_s}});
    // The bound ends the loop if "from" stops moving forward; the last page ends it earlier by
    // having no "More:" line.
    for (int pages = 0; pages < 40; ++pages) {
        const QString last = call(u"get_transcript"_s, page).text.section(u'\n', -1);
        if (!last.startsWith(u"More: "_s))
            break;
        page[u"from"_s] = last.section(u"from="_s, 1).chopped(1);
    }
    // Times come as clock text and as seconds. 1:50:56 is 6656 seconds, so the second window takes
    // in the 13,000-character paragraph and the one after it. Then come a start past the end, an
    // end before the start, a folder name used as an id, an id with a trailing space and a numeric
    // id.
    for (const QJsonObject& a :
         {object({{u"id"_s, u"2025-03-07_101500"_s}, {u"from"_s, u"1:00"_s}, {u"to"_s, 75}}),
          object({{u"id"_s, u"2025-03-07_101500"_s}, {u"from"_s, 6640}, {u"to"_s, u"1:50:56"_s}}),
          object({{u"id"_s, u"2025-03-07_101500"_s}, {u"from"_s, 9000}}),
          object({{u"id"_s, u"2025-03-07_101500"_s}, {u"from"_s, 300}, {u"to"_s, 100}}),
          object({{u"id"_s, u"2025-03-06_080000"_s}}), object({{u"id"_s, u"2025-03-05_120000"_s}}),
          object({{u"id"_s, u"twin"_s}}), object({{u"id"_s, u"zero"_s}}), object({{u"id"_s, u"two"_s}}),
          object({{u"id"_s, u"folder-x"_s}}), object({{u"id"_s, u"2025-03-07_101500 "_s}}), object({{u"id"_s, 5}}),
          object({{u"id"_s, u"r07"_s}})})
        call(u"get_transcript"_s, a);

    for (const QString& id : {u"2025-03-07_101500"_s, u"2025-03-06_080000"_s, u"2025-03-05_120000"_s, u"twin"_s,
                              u"r06"_s, u"r07"_s, u"broken"_s})
        call(u"get_notes"_s, object({{u"id"_s, id}}));
    call(u"get_notes"_s, QJsonObject());

    // Covers a clock time, no time at all, the id with URL characters, an unknown id and a
    // fraction of a second.
    for (const QJsonObject& a : {object({{u"id"_s, u"2025-03-07_101500"_s}, {u"at"_s, u"1:02:03"_s}}),
                                 object({{u"id"_s, u"2025-03-05_120000"_s}}), object({{u"id"_s, u"x?t=9#y"_s}}),
                                 object({{u"id"_s, u"nope"_s}}), object({{u"id"_s, u"twin"_s}, {u"at"_s, 12.9}})})
        call(u"open_in_orlatch"_s, a);

    // The ids list holds a number among its strings, and "the of" has only common words.
    for (const QJsonObject& a :
         {object({{u"query"_s, u"ibex"_s}}), object({{u"query"_s, u"调度"_s}, {u"limit"_s, 20}}),
          object({{u"query"_s, u"😀 pricing"_s}, {u"limit"_s, 20}}), object({{u"query"_s, u"img onerror"_s}}),
          object({{u"query"_s, u"Bob line"_s}}), object({{u"query"_s, u"zebra"_s}}),
          object({{u"query"_s, u"summary decided"_s}}), object({{u"query"_s, u"twin words"_s}}),
          object({{u"query"_s, u"pricing"_s}, {u"ids"_s, QJsonArray{u"r07"_s, u"2025-03-05_120000"_s, 7}}}),
          object({{u"query"_s, u"pricing"_s}, {u"from"_s, u"2025-01-05"_s}, {u"to"_s, u"2025-01-20"_s}, {u"limit"_s, 20}}),
          object({{u"query"_s, u"the of"_s}}), object({{u"query"_s, u"nothingsaysthis"_s}})})
        call(u"search_recordings"_s, a);
    return out;
}

// The replies as they were before the tools were served from the index, by their hashes.
struct Expected {
    // In lower-case hex, as toHex() writes it, since the two are compared as bytes.
    QByteArray sha256;
    bool isError = false;
    // The tool's name, a space and the arguments as compact JSON.
    QByteArray call;
};

std::vector<Expected> expectedReplies()
{
    std::vector<Expected> out;
    for (const QByteArray& line : readFile(QStringLiteral(ORLATCH_MCP_FIXTURES_DIR "/replies.sha256")).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        // The call can contain spaces itself, so it is taken from the whole line and not from the
        // split fields. With 64 hex digits, a one-digit flag and two spaces it starts at offset
        // 67.
        out.push_back({fields[0], fields[1] == "1", line.mid(fields[0].size() + fields[1].size() + 2)});
    }
    return out;
}

void expectReplies(const Tools& tools, const char* phase)
{
    // Static, so the file is read once for all four phases.
    static const std::vector<Expected> expected = expectedReplies();
    // 49 fixed calls and the 8 pages of the long talk.
    ASSERT_EQ(expected.size(), 57u);
    size_t i = 0;
    // Compact JSON escapes the line feeds inside a text, so splitting here can't cut a reply in
    // two.
    for (const QByteArray& line : replies(tools).split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject got = QJsonDocument::fromJson(line).object();
        const QByteArray call = got[u"tool"_s].toString().toUtf8() + ' '
                                + QJsonDocument(got[u"arguments"_s].toObject()).toJson(QJsonDocument::Compact);
        const QString text = got[u"text"_s].toString();
        // Has to stop before the indexing below, should the replies outnumber the expected ones.
        ASSERT_LT(i, expected.size()) << phase;
        // Tells a list that has slipped out of step from a reply that has changed.
        EXPECT_EQ(call, expected[i].call) << phase;
        EXPECT_EQ(got[u"isError"_s].toBool(), expected[i].isError) << phase << ' ' << call.toStdString();
        // A hash can't show what differs, so the whole text is printed when it doesn't match.
        EXPECT_EQ(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex(), expected[i].sha256)
            << phase << ' ' << call.toStdString() << ":\n" << text.toStdString();
        ++i;
    }
    // Catches replies missing at the end, which the loop alone would let pass.
    EXPECT_EQ(i, expected.size()) << phase;
}

}  // namespace

// Peers rely on the replies' exact bytes: wherever the index keeps a recording (read for
// the first time and held, in the index file, in a fresh server that opens it, in files
// of parts), every tool answers as it did when each call read the files themselves.
TEST(Replies, TheSameWhereverTheIndexKeepsTheRecordings)
{
    TempHome home;
    QTemporaryDir dir;
    canaryLibrary(dir.path());
    // Without the marker the tools would answer only that the recordings aren't prepared.
    Fixture::writeMarker(dir.path());
    // Each call makes a new Library and Tools over the same folder, as a restarted server would.
    // What the replies could take from the machine is pinned: the time, the zone (09:15 UTC is
    // 10:15 in Berlin, as in the long talk's id) and the opening of URLs, which merely reports
    // success.
    const auto start = [&] {
        auto tools = std::make_unique<Tools>(std::make_shared<Library>(dir.path()));
        tools->now = [] { return utc(2025, 3, 7, 13, 5); };
        tools->timeZone = QTimeZone("Europe/Berlin");
        tools->links = [] { return LinkBuilder(&LocalLinks::link); };
        tools->openURL = [](const QString&) { return true; };
        return tools;
    };
    auto first = start();
    expectReplies(*first, "read afresh");
    // The index file has to be finished before the next two phases, which are meant to read from
    // it.
    first->index->settle();
    expectReplies(*first, "from the index file");
    expectReplies(*start(), "a fresh server");
    // Otherwise the next server would find the finished index and repeat the phase before.
    QFile::remove(first->index->path());
    auto parts = start();
    // Set before the first call, so that almost nothing can be held in memory while the recordings
    // are being read.
    parts->index->setHeldBudget(1);
    expectReplies(*parts, "in files of parts");
}
