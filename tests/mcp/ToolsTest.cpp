/*
 * Runs the tools against recordings written to a temporary folder and checks the reply text line
 * by line. The fixture replaces the clock, the time zone, the choice of links and the opening of
 * URLs, so replies do not depend on the machine and no program is started; the last two also keep
 * track of how they were used. Its constructor writes the marker, because without a valid one a
 * call is answered with a request to open the app first. A test then writes its recordings and
 * calls a tool by name, as a client would. The tests of argument parsing and time formatting use
 * static functions and need none of this.
 */
#include "mcp/Tools.h"

#include "mcp/Fixture.h"
#include "mcp/LocalLinks.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Fixture::utc;

namespace {

QJsonObject args(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& [k, v] : members)
        o.insert(k, v);
    return o;
}

class ToolsTest : public ::testing::Test {
protected:
    ToolsTest() : tools(std::make_shared<Library>(dir.path()))
    {
        // 13:05 UTC is 14:05 in Berlin, as summer time has not begun on 7 March. The hour of
        // difference shows whether a text uses the user's zone.
        tools.now = [] { return utc(2025, 3, 7, 13, 5); };
        tools.timeZone = QTimeZone("Europe/Berlin");
        tools.links = [this] {
            // Counted so that a test can tell how often links were chosen, including for calls
            // that end in an error.
            ++linkChoices;
            return LinkBuilder(&LocalLinks::link);
        };
        tools.openURL = [this](const QString& url) {
            opened.append(url);
            // Read at the time of the call, so a test can set openAnswer to false at any point to
            // make opening fail.
            return openAnswer;
        };
        Fixture::writeMarker(root());
    }

    QString root() const { return dir.path(); }
    Tools::Reply call(const QString& name, const QJsonObject& a = {}) const { return tools.call(name, a); }

    // Declared first, so it is in place before tools is built and is destroyed after it.
    TempHome home;  // the search index goes to its cache folder
    QTemporaryDir dir;
    Tools tools;
    int linkChoices = 0;
    QStringList opened;
    bool openAnswer = true;
};

}  // namespace

TEST(ToolArguments, Integers)
{
    EXPECT_EQ(Tools::intArgument(5), 5);
    // Fractions are cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(Tools::intArgument(12.9), 12);
    EXPECT_EQ(Tools::intArgument(u"7"_s), 7);
    EXPECT_EQ(Tools::intArgument(u"1e2"_s), 100);
    // Numbers out of range are moved to the nearest bound, 0 or 10000, and not refused.
    EXPECT_EQ(Tools::intArgument(-3), 0);
    EXPECT_EQ(Tools::intArgument(1e9), 10000);
    // These give no value at all, which differs from 0. Text must be a number from its first
    // character to its last, so even one space spoils it, and true is not taken as 1.
    for (const QJsonValue& absent : {QJsonValue(u"abc"_s), QJsonValue(u" 7"_s), QJsonValue(u"7 "_s),
                                     QJsonValue(u""_s), QJsonValue(QJsonArray{1}), QJsonValue(true),
                                     QJsonValue(QJsonValue::Undefined)})
        EXPECT_FALSE(Tools::intArgument(absent)) << absent.toString().toStdString();
}

TEST(ToolArguments, Times)
{
    EXPECT_EQ(Tools::timeArgument(u"1:30"_s), 90);
    EXPECT_EQ(Tools::timeArgument(u"01:02:03"_s), 3723);
    // Spaces around a time are allowed, unlike around an integer.
    EXPECT_EQ(Tools::timeArgument(u"  75 "_s), 75);
    // Parts may exceed 59: one minute and 75 seconds make 60 + 75 = 135.
    EXPECT_EQ(Tools::timeArgument(u"1:75"_s), 135);
    EXPECT_EQ(Tools::timeArgument(u"90.7"_s), 90);
    EXPECT_EQ(Tools::timeArgument(90.7), 90);
    // A negative number becomes 0, while the text "-5" below gives no value.
    EXPECT_EQ(Tools::timeArgument(-5), 0);
    // The upper bound is 365 days: 365 * 86,400 = 31,536,000 seconds.
    EXPECT_EQ(Tools::timeArgument(4e7), 31'536'000);
    for (const QString& absent : {u"1:2:3:4"_s, u"a:10"_s, u"-5"_s, u""_s, u"1::2"_s, u"\n5"_s})
        EXPECT_FALSE(Tools::timeArgument(absent)) << absent.toStdString();
    EXPECT_FALSE(Tools::timeArgument(QJsonValue(true)));
}

TEST(ToolTexts, ClockAndLength)
{
    // Seconds are cut, not rounded, so 59.9 does not turn into 1:00. Negative times and NaN show
    // as 0:00.
    EXPECT_EQ(Tools::clock(59.9), u"0:59"_s);
    EXPECT_EQ(Tools::clock(754), u"12:34"_s);
    EXPECT_EQ(Tools::clock(3599.99), u"59:59"_s);
    EXPECT_EQ(Tools::clock(3600), u"1:00:00"_s);
    EXPECT_EQ(Tools::clock(-3), u"0:00"_s);
    EXPECT_EQ(Tools::clock(std::nan("")), u"0:00"_s);
    EXPECT_EQ(Tools::lengthText(29.9), u"0 min"_s);
    EXPECT_EQ(Tools::lengthText(30), u"1 min"_s);
    // The length is rounded to whole minutes before it is split into hours: 3570 s is 59.5
    // minutes, which becomes 60 and so 1h 00m, not 60 min.
    EXPECT_EQ(Tools::lengthText(3570), u"1h 00m"_s);
    EXPECT_EQ(Tools::lengthText(5400), u"1h 30m"_s);
    EXPECT_EQ(Tools::lengthText(7500), u"2h 05m"_s);
}

TEST_F(ToolsTest, DatesInTheUsersZone)
{
    EXPECT_EQ(tools.todayLine(), u"Today is 2025-03-07 (Friday), time zone Europe/Berlin."_s);
    EXPECT_EQ(tools.dateText(utc(2025, 3, 7, 13, 5)), u"2025-03-07 Fri 14:05"_s);

    // Both ends are widened to whole days in the user's zone; the time of day in from has no
    // effect. 7 March in Berlin runs from 23:00 UTC on the 6th up to, but not including, 23:00 UTC
    // on the 7th.
    const auto day = tools.dateRange(args({{u"from"_s, u"2025-03-07T18:30:00Z"_s}, {u"to"_s, u" 2025-03-07"_s}}));
    EXPECT_TRUE(Tools::inside(day, utc(2025, 3, 6, 23, 0)));  // 00:00 in Berlin
    EXPECT_FALSE(Tools::inside(day, utc(2025, 3, 6, 22, 59)));
    EXPECT_TRUE(Tools::inside(day, utc(2025, 3, 7, 22, 59)));
    EXPECT_FALSE(Tools::inside(day, utc(2025, 3, 7, 23, 0)));  // 24:00 is the next day
    // A date that cannot be read, or is not text, leaves its side of the range open and causes no
    // error.
    const auto ignored = tools.dateRange(args({{u"from"_s, u"yesterday"_s}, {u"to"_s, 20250307}}));
    EXPECT_FALSE(ignored.first);
    EXPECT_FALSE(ignored.second);
}

TEST_F(ToolsTest, NotPreparedUntilTheMarkerIsThere)
{
    const QString notPrepared = u"Orlatch hasn't prepared the recordings for AI tools yet. Ask the user to open "
                                "Orlatch (version 0.20 or later) once, then try again."_s;
    // Undoes what the constructor did, to start from a folder without a marker.
    QFile::remove(root() + u"/ai-access.json"_s);
    EXPECT_EQ(call(u"list_recordings"_s), (Tools::Reply{notPrepared, true}));
    // The marker is checked before the name, so even an unknown tool gets this answer.
    EXPECT_EQ(call(u"no_such_tool"_s), (Tools::Reply{notPrepared, true}));
    Fixture::writeMarker(root(), 2);
    EXPECT_EQ(call(u"get_notes"_s), (Tools::Reply{notPrepared, true}));
    // The version is the accepted one here, but updatedAt carries a fraction of a second, and the
    // marker is still refused.
    writeFile(root() + u"/ai-access.json"_s, R"({"updatedAt":"2025-03-01T08:00:00.5Z","version":1})");
    EXPECT_TRUE(call(u"list_recordings"_s).isError);

    Fixture::writeMarker(root(), 1);
    EXPECT_FALSE(call(u"list_recordings"_s).isError);
    EXPECT_EQ(call(u"List_Recordings"_s), (Tools::Reply{u"Unknown tool: List_Recordings"_s, true}));
    // Four calls were refused for the marker, one succeeded and one named an unknown tool.
    EXPECT_EQ(linkChoices, 6);  // every call chooses its links first
}

TEST_F(ToolsTest, ListPagesNewestFirst)
{
    for (int i = 0; i < 45; ++i) {
        // The ids run from r00 to r44, one day apart from 1 January, so r44 is the newest and
        // falls on 14 February.
        AIReadFile f = Fixture::recording(u"r%1"_s.arg(i, 2, 10, QChar(u'0')), u"Lecture %1"_s.arg(i), utc(2025, 1, 1).addDays(i));
        f.duration = 3570;
        if (i == 44) {
            f.kind = u"in-person"_s;
            f.series = u"Physics 101"_s;
            f.speakers = {u"Ann"_s, u"Bob"_s};
            // Present but empty, which the list still counts as having notes; the others have no
            // notes set and show as "no AI notes".
            f.notes = u""_s;
        }
        Fixture::write(root(), f);
    }
    const QStringList first = call(u"list_recordings"_s).text.split(u'\n');
    // The date line, the count line, 30 recordings and the hint for the next page.
    ASSERT_EQ(first.size(), 1 + 1 + 30 + 1);
    EXPECT_EQ(first[0], u"Today is 2025-03-07 (Friday), time zone Europe/Berlin."_s);
    EXPECT_EQ(first[1], u"45 recordings match; showing 1\u201330."_s);
    EXPECT_EQ(first[2], u"- id: r44 | \"Lecture 44\" | 2025-02-14 Fri 13:00 | 1h 00m | in-person meeting | series: "
                        "Physics 101 | speakers: Ann, Bob | has AI notes"_s);
    EXPECT_EQ(first[3], u"- id: r43 | \"Lecture 43\" | 2025-02-13 Thu 13:00 | 1h 00m | online talk or call | no AI notes"_s);
    EXPECT_EQ(first.last(), u"More: call again with offset=30."_s);

    const QStringList second = call(u"list_recordings"_s, args({{u"offset"_s, 30}})).text.split(u'\n');
    EXPECT_EQ(second[1], u"45 recordings match; showing 31\u201345."_s);
    // The last page has no hint, so its 15 recordings are followed by nothing.
    EXPECT_EQ(second.size(), 2 + 15);
    EXPECT_TRUE(second.last().startsWith(u"- id: r00 |"_s));

    // The offset may come as text. 45 is already past the end, since the last recording has offset
    // 44.
    EXPECT_EQ(call(u"list_recordings"_s, args({{u"offset"_s, u"45"_s}})).text.split(u'\n').mid(1),
              QStringList{u"45 recordings match; offset 45 is past the end, so none are shown."_s});
    // A limit of 0 is raised to 1, which leaves the date, the count, one recording and the hint.
    EXPECT_EQ(call(u"list_recordings"_s, args({{u"limit"_s, 0}})).text.split(u'\n').size(), 4);
    EXPECT_EQ(call(u"list_recordings"_s, args({{u"limit"_s, 5000}})).text.split(u'\n')[1],
              u"45 recordings match; showing 1\u201345."_s);

    // Filters are combined. The title matches any part regardless of case, so "LECTURE 4" fits
    // Lecture 4 and 40 to 44, and the dates leave only 43. The blank series is ignored; taken as a
    // filter it could not fit a recording without a series.
    const QStringList filtered =
        call(u"list_recordings"_s, args({{u"title"_s, u"LECTURE 4"_s}, {u"series"_s, u"   "_s},
                                         {u"from"_s, u"2025-02-13"_s}, {u"to"_s, u"2025-02-13"_s}}))
            .text.split(u'\n');
    EXPECT_EQ(filtered.mid(1), (QStringList{u"1 recordings match; showing 1\u20131."_s,
                                            u"- id: r43 | \"Lecture 43\" | 2025-02-13 Thu 13:00 | 1h 00m | online "
                                            "talk or call | no AI notes"_s}));
    EXPECT_EQ(call(u"list_recordings"_s, args({{u"series"_s, u"physics"_s}})).text.split(u'\n').size(), 3);
    EXPECT_EQ(call(u"list_recordings"_s, args({{u"title"_s, u"nope"_s}})).text.split(u'\n').last(),
              u"No recordings match."_s);
}

TEST_F(ToolsTest, TranscriptPagesMoveForward)
{
    // 600 paragraphs ten seconds apart give the 1h 40m of the title line and are far more than one
    // page holds.
    AIReadFile f = Fixture::recording(u"2025-03-07_101500"_s, u"Mixed talk"_s, utc(2025, 3, 7, 9, 15),
                                      Fixture::mixedTranscript(600));
    f.speakers = {u"Ann"_s, u"Bob"_s};
    f.paragraphs[0].speaker = u"Ann"_s;
    f.paragraphs[1].speaker = u"Ann"_s;
    // Paragraph 2 keeps no speaker, so Ann has to be named again here although she spoke last.
    f.paragraphs[3].speaker = u"Ann"_s;
    Fixture::write(root(), f);

    QStringList seen;
    QJsonObject request = args({{u"id"_s, f.id}});
    int pages = 0;
    while (true) {
        const Tools::Reply reply = call(u"get_transcript"_s, request);
        ASSERT_FALSE(reply.isError);
        const QStringList lines = reply.text.split(u'\n');
        // Stops the loop if the hints ever fail to move forward, which would otherwise fetch the
        // same page for good.
        ASSERT_LE(++pages, 20);
        if (pages == 1) {
            EXPECT_EQ(lines[0], u"\"Mixed talk\" (id: 2025-03-07_101500, 2025-03-07 Fri 10:15, 1h 40m)"_s);
            EXPECT_EQ(lines[1], u"Speakers: Ann, Bob"_s);
            EXPECT_EQ(lines[2], u"Link to any moment: [0:00](http://127.0.0.1:47823/open?r=2025-03-07_101500&t=0) "
                                "(change t= to the seconds; write each time you cite as a link like this)"_s);
            EXPECT_EQ(lines[4], u"[0:00] Ann: 第0段：我们讨论模型的训练数据，还有 GPU 集群的调度。"_s);
            EXPECT_TRUE(lines[5].startsWith(u"[0:10] Point 1:"_s));  // the same speaker is named once
            EXPECT_TRUE(lines[7].startsWith(u"[0:30] Ann: Point 3"_s));  // named again after one without
        }
        EXPECT_LE(reply.text.size(), 12'300);
        // The header ends at the first empty line; what follows is transcript.
        const qsizetype body = lines.indexOf(QString()) + 1;
        if (!lines.last().startsWith(u"More:"_s)) {
            seen += lines.mid(body);
            break;
        }
        // Leaves out the hint and the line before it.
        seen += lines.mid(body, lines.size() - body - 2);
        // Takes what follows "from=" and drops the full stop that ends the hint. The text goes
        // back as it is, so the time in a hint must be one the tool can read.
        const QString from = lines.last().section(u"from="_s, 1).chopped(1);
        request = args({{u"id"_s, f.id}, {u"from"_s, from}});
    }
    EXPECT_GT(pages, 2);
    // Repeated lines are dropped first, so 600 left means that no paragraph was skipped between
    // pages.
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 600);
    EXPECT_TRUE(seen.last().startsWith(u"[1:39:50] Point 599"_s));

    // The window takes the paragraphs that start at 60 and 70 seconds; the one at 80 lies past
    // to=75. The bounds may be written in different forms.
    const QStringList window =
        call(u"get_transcript"_s, args({{u"id"_s, f.id}, {u"from"_s, u"1:00"_s}, {u"to"_s, 75}})).text.split(u'\n');
    EXPECT_EQ(window.mid(4), (QStringList{u"[1:00] 第6段：我们讨论模型的训练数据，还有 GPU 集群的调度。"_s,
                                          u"[1:10] Point 7: the scheduler assigns each job to a node, then we check the logs."_s}));
    // A time past the last words is a valid request with nothing to show, not an error.
    EXPECT_EQ(call(u"get_transcript"_s, args({{u"id"_s, f.id}, {u"from"_s, 6000}})).text.split(u'\n').last(),
              u"(No words in this part.)"_s);
    // Ids must match exactly: a trailing space is not trimmed, and a number is not turned into
    // text.
    EXPECT_EQ(call(u"get_transcript"_s, args({{u"id"_s, u"2025-03-07_101500 "_s}})), Tools::noSuchRecording());
    EXPECT_EQ(call(u"get_transcript"_s, args({{u"id"_s, 5}})), Tools::noSuchRecording());
}

TEST_F(ToolsTest, APageEndsWithItsToAndNeverRepeats)
{
    // A paragraph longer than a whole page, behind a title that fills the page floor.
    std::vector<AIReadParagraph> paragraphs{{0, 5, {}, QString(13'000, u'x')}, {5, 9, {}, QString(13'000, u'y')},
                                            {9, 12, {}, u"end"_s}};
    AIReadFile f = Fixture::recording(u"long"_s, QString(300, u't'), utc(2025, 3, 1), paragraphs);
    Fixture::write(root(), f);
    const QStringList first = call(u"get_transcript"_s, args({{u"id"_s, u"long"_s}, {u"to"_s, u"0:11"_s}})).text.split(u'\n');
    EXPECT_TRUE(first[3].startsWith(u"[0:00] xxx"_s));
    // The page moves on to the next paragraph at 5 seconds although one paragraph alone exceeds
    // the page size. The end given as 0:11 is repeated in seconds, so that following the hint
    // stays inside the same window.
    EXPECT_EQ(first.last(), u"More: call get_transcript with id=long from=5 to=11."_s);
    const QStringList second = call(u"get_transcript"_s, args({{u"id"_s, u"long"_s}, {u"from"_s, 5}, {u"to"_s, 11}})).text.split(u'\n');
    EXPECT_TRUE(second[3].startsWith(u"[0:05] yyy"_s));
    EXPECT_EQ(second.last(), u"More: call get_transcript with id=long from=9 to=11."_s);
}

TEST_F(ToolsTest, ParagraphsOfOneSecondShareAPage)
{
    // Two paragraphs too long for one page that start in the same whole second: a page that
    // ended between them would ask for that second again and never get past it.
    std::vector<AIReadParagraph> paragraphs{{20.2, 20.5, {}, QString(7'000, u'x')}, {20.6, 21, {}, QString(7'000, u'y')},
                                            {30, 31, {}, u"end"_s}};
    Fixture::write(root(), Fixture::recording(u"same"_s, u"Same second"_s, utc(2025, 3, 1), paragraphs));
    const QStringList first = call(u"get_transcript"_s, args({{u"id"_s, u"same"_s}})).text.split(u'\n');
    EXPECT_TRUE(first[3].startsWith(u"[0:20] xxx"_s));
    // The hint holds whole seconds, so the paragraph at 20.6 can only be asked for as 20, which
    // brings back the one at 20.2 as well.
    EXPECT_EQ(first.last(), u"More: call get_transcript with id=same from=20."_s);
    const QStringList second = call(u"get_transcript"_s, args({{u"id"_s, u"same"_s}, {u"from"_s, 20}})).text.split(u'\n');
    ASSERT_GE(second.size(), 5);
    EXPECT_TRUE(second[3].startsWith(u"[0:20] xxx"_s));
    EXPECT_TRUE(second[4].startsWith(u"[0:20] yyy"_s));
    // With both paragraphs on this page the hint can move on to the one at 30.
    EXPECT_EQ(second.last(), u"More: call get_transcript with id=same from=30."_s);
}

TEST_F(ToolsTest, Notes)
{
    AIReadFile f = Fixture::recording(u"n1"_s, u"Design review"_s, utc(2025, 3, 2));
    f.notes = u"## Summary\n[00:04:24] Decided on https://example.com/a/b"_s;
    // The fraction of 75.5 is dropped in the label and the link alike, and a mark without text is
    // shown as "(marked)".
    f.marks = {{75.5, u"check this"_s}, {3725, u""_s}};
    // The slides come to about 20,000 characters, well over the 8,000 allowed. The line feed in
    // each one tests that a slide still takes one line, with " / " in its place.
    for (int i = 0; i < 300; ++i)
        f.slides.push_back({i * 10.0, u"Slide %1 heading\n"_s.arg(i) + QString(40, u'文')});
    Fixture::write(root(), f);

    const QStringList lines = call(u"get_notes"_s, args({{u"id"_s, u"n1"_s}})).text.split(u'\n');
    EXPECT_EQ(lines[1], u"Link to a moment: http://127.0.0.1:47823/open?r=n1&t=0 (set t= to the seconds; times like "
                        "[00:04:24] in the notes are hours:minutes:seconds)"_s);
    EXPECT_EQ(lines.mid(2, 11), (QStringList{u""_s, u"## AI notes"_s, u"## Summary"_s,
                                             u"[00:04:24] Decided on https://example.com/a/b"_s, u""_s,
                                             u"## Marks the user made"_s,
                                             u"- [1:15](http://127.0.0.1:47823/open?r=n1&t=75) check this"_s,
                                             u"- [1:02:05](http://127.0.0.1:47823/open?r=n1&t=3725) (marked)"_s,
                                             u""_s, u"## Words on the slides"_s,
                                             u"- [0:00] Slide 0 heading / "_s + QString(40, u'文')}));
    EXPECT_EQ(lines.last(), u"- \u2026 (300 slides in all; the rest left out)"_s);
    qsizetype slideChars = 0;
    // Index 12 is the first slide; the count leaves out the closing line about the slides that
    // were cut.
    for (const QString& l : lines.mid(12, lines.size() - 13))
        slideChars += l.size();
    EXPECT_LE(slideChars, 8000);
    // A slide line has about 70 characters, so coming within 80 of the limit shows that the room
    // was used up to roughly one line.
    EXPECT_GT(slideChars, 8000 - 80);

    // With notes, marks and slides all empty, no heading is written and one line points to the
    // transcript instead.
    f.notes = u""_s;
    f.marks.clear();
    f.slides.clear();
    f.id = u"n2"_s;
    Fixture::write(root(), f);
    EXPECT_EQ(call(u"get_notes"_s, args({{u"id"_s, u"n2"_s}})).text.split(u'\n').mid(3),
              QStringList{u"No AI notes yet. Use get_transcript to read what was said."_s});
}

TEST_F(ToolsTest, OpenAMoment)
{
    Fixture::write(root(), Fixture::recording(u"2025-03-07_101500"_s, u"Talk"_s, utc(2025, 3, 7)));
    // The time is repeated as a clock in the reply but goes into the URL as seconds: 3600 + 2 * 60
    // + 3 = 3723.
    EXPECT_EQ(call(u"open_in_orlatch"_s, args({{u"id"_s, u"2025-03-07_101500"_s}, {u"at"_s, u"1:02:03"_s}})),
              (Tools::Reply{u"Opened \"Talk\" in Orlatch at 1:02:03."_s, false}));
    // Without a time the recording is opened at its start.
    EXPECT_EQ(call(u"open_in_orlatch"_s, args({{u"id"_s, u"2025-03-07_101500"_s}})).text,
              u"Opened \"Talk\" in Orlatch at 0:00."_s);
    EXPECT_EQ(opened, (QStringList{u"orlatch://open/2025-03-07_101500?t=3723"_s, u"orlatch://open/2025-03-07_101500?t=0"_s}));

    EXPECT_EQ(call(u"open_in_orlatch"_s, args({{u"id"_s, u"other"_s}})), Tools::noSuchRecording());
    // An id that would change the URL's shape is never handed to the system.
    Fixture::write(root(), Fixture::recording(u"x?t=9#y"_s, u"Odd"_s, utc(2025, 3, 7)), u"odd"_s);
    EXPECT_EQ(call(u"open_in_orlatch"_s, args({{u"id"_s, u"x?t=9#y"_s}})), Tools::noSuchRecording());
    // Still the two from above: neither of the refused calls reached openURL.
    EXPECT_EQ(opened.size(), 2);

    openAnswer = false;
    EXPECT_EQ(call(u"open_in_orlatch"_s, args({{u"id"_s, u"2025-03-07_101500"_s}})),
              (Tools::Reply{u"Couldn't open Orlatch. Is it installed on this computer?"_s, true}));
}

// What the tool server tells the assistant and its user is true on Linux.
TEST_F(ToolsTest, RepliesNameNoOtherPlatform)
{
    // The word boundaries keep "Mac" from matching inside a longer word such as "Machine".
    static const QRegularExpression foreign(uR"(\bMac\b|\bmacOS\b|Finder|Applications|[⌘⌃⌥])"_s);
    QStringList said{Tools::instructions, QString::fromUtf8(Json::write(Tools::list())), Tools::noSuchRecording().text};
    openAnswer = false;
    Fixture::write(root(), Fixture::recording(u"2025-03-07_101500"_s, u"Talk"_s, utc(2025, 3, 7)));
    said << call(u"open_in_orlatch"_s, args({{u"id"_s, u"2025-03-07_101500"_s}})).text
         << call(u"no_such_tool"_s).text;
    // Has to come after the other calls, since without the marker each of them would get the
    // answer about preparing the recordings.
    QFile::remove(root() + u"/ai-access.json"_s);
    said << call(u"list_recordings"_s).text;
    for (const QString& text : said)
        EXPECT_FALSE(text.contains(foreign)) << text.toStdString();
}

TEST_F(ToolsTest, SearchRanksAndCaps)
{
    // The newest recording says "scheduler" in ten passages; two others once each.
    std::vector<AIReadParagraph> busy;
    // Each paragraph lasts 65 seconds, long enough to be a passage of its own, so this recording
    // alone could fill the results.
    for (int i = 0; i < 10; ++i)
        busy.push_back({i * 70.0, i * 70.0 + 65, std::nullopt, u"the scheduler and the scheduler again"_s});
    Fixture::write(root(), Fixture::recording(u"busy"_s, u"Cluster ops"_s, utc(2025, 3, 6), busy));
    Fixture::write(root(), Fixture::recording(u"zh"_s, u"周会"_s, utc(2025, 3, 5),
                                              {{0, 30, std::nullopt, u"今天讨论调度器（scheduler）的改进。"_s},
                                               {30, 100, std::nullopt, u"其他事项。"_s}}));
    AIReadFile withNotes = Fixture::recording(u"notes"_s, u"Retro"_s, utc(2025, 3, 4),
                                              {{0, 10, std::nullopt, u"nothing relevant"_s}});
    withNotes.notes = u"We agreed to replace the scheduler."_s;
    Fixture::write(root(), withNotes);

    const QStringList lines = call(u"search_recordings"_s, args({{u"query"_s, u"  scheduler\n"_s}})).text.split(u'\n');
    // Five hits of two lines each. The busy recording is held to three of its ten passages, which
    // leaves room for the other two. The query's spaces and line feed are trimmed.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], u"1. \"Cluster ops\" (id: busy, 2025-03-06 Thu 13:00) at [0:00](http://127.0.0.1:47823/open?r=busy&t=0) "
                        "(passage 0:00\u20131:05)"_s);
    EXPECT_EQ(lines[1], u"   the scheduler and the scheduler again"_s);
    EXPECT_TRUE(lines[2].startsWith(u"2. \"Cluster ops\""_s) && lines[2].contains(u"t=70)"_s));
    EXPECT_TRUE(lines[4].startsWith(u"3. \"Cluster ops\""_s));
    // A short passage that says it outranks a longer one around it.
    EXPECT_EQ(lines[6], u"4. \"Retro\" (id: notes, 2025-03-04 Tue 13:00) \u2014 from its AI notes"_s);
    // The first paragraph lasts only 30 seconds and is joined with the next, so the passage ends
    // at 100 seconds, or 1:40.
    EXPECT_EQ(lines[8], u"5. \"周会\" (id: zh, 2025-03-05 Wed 13:00) at [0:00](http://127.0.0.1:47823/open?r=zh&t=0) "
                        "(passage 0:00\u20131:40)"_s);

    // Chinese is written without spaces, so the word has to be found in the middle of a sentence.
    const QStringList chinese = call(u"search_recordings"_s, args({{u"query"_s, u"调度器"_s}})).text.split(u'\n');
    ASSERT_EQ(chinese.size(), 2);
    EXPECT_EQ(chinese[0], u"1. \"周会\" (id: zh, 2025-03-05 Wed 13:00) at [0:00](http://127.0.0.1:47823/open?r=zh&t=0) "
                          "(passage 0:00\u20131:40)"_s);

    // A limit of 0 is raised to one hit, which takes two lines.
    EXPECT_EQ(call(u"search_recordings"_s, args({{u"query"_s, u"scheduler"_s}, {u"limit"_s, 0}})).text.split(u'\n').size(), 2);
    // The 7 is not text and is passed over; the id beside it still counts.
    EXPECT_EQ(call(u"search_recordings"_s, args({{u"query"_s, u"scheduler"_s}, {u"ids"_s, QJsonArray{u"notes"_s, 7}}}))
                  .text.split(u'\n')[0],
              u"1. \"Retro\" (id: notes, 2025-03-04 Tue 13:00) \u2014 from its AI notes"_s);
    // An empty array means no recordings, not all of them.
    EXPECT_EQ(call(u"search_recordings"_s, args({{u"query"_s, u"scheduler"_s}, {u"ids"_s, QJsonArray{}}})),
              (Tools::Reply{u"Nothing readable matched \"scheduler\". Try other words, synonyms, or the recording's language."_s, false}));
    // A plain string is not an array and is ignored. Taken as a filter it would leave only zh,
    // which does not hold "ops"; instead the word in the title "Cluster ops" brings three hits.
    EXPECT_EQ(call(u"search_recordings"_s, args({{u"query"_s, u"ops"_s}, {u"ids"_s, u"zh"_s}})).text.split(u'\n').size(), 6);
    // Dates bound the search: only the recording of 5 March is in range.
    const QStringList ranged = call(u"search_recordings"_s, args({{u"query"_s, u"scheduler"_s},
                                                                  {u"from"_s, u"2025-03-05"_s},
                                                                  {u"to"_s, u"2025-03-05"_s}}))
                                   .text.split(u'\n');
    ASSERT_EQ(ranged.size(), 2);
    EXPECT_TRUE(ranged[0].startsWith(u"1. \"周会\" (id: zh"_s)) << ranged[0].toStdString();
    // Said only in the notes of 4 March.
    EXPECT_EQ(call(u"search_recordings"_s,
                   args({{u"query"_s, u"replace"_s}, {u"from"_s, u"2025-03-05"_s}, {u"to"_s, u"2025-03-05"_s}})),
              (Tools::Reply{u"Nothing readable matched \"replace\". Try other words, synonyms, or the recording's language."_s,
                            false}));
    // Blank text, a query made up only of a very common word and a number leave nothing to search
    // for. "the" is refused even though the busy recording contains it.
    for (const QJsonValue& nothing : {QJsonValue(u" \n "_s), QJsonValue(u"the"_s), QJsonValue(3)})
        EXPECT_EQ(call(u"search_recordings"_s, args({{u"query"_s, nothing}})),
                  (Tools::Reply{u"Give some words to search for."_s, true}));
}
