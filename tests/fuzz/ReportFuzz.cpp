// report.json, the web report's record: the store's reader (with its chapter ids
// settled) and writer.
#include "Library.h"

#include "report/Report.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

// Writes the input as the report of one fixed recording and sends it through the store's reader
// and writer, after dropping what is not JSON. The seed is a report built in memory with its lists
// and optional parts filled, saved by the same store so that it has the form the reader expects.
void Fuzz::one(QByteArrayView data)
{
    if (!isJson(data))
        return;
    const QString file = put(u"report.json"_s, data);
    roundTrip(
        file, [] { return store().report(id); }, [](const Report& report) { store().saveReport(report, id); });
}

void Fuzz::seeds(Seeds& out)
{
    Report report;
    report.navTitle = u"Report"_s;
    report.title = u"A ==marked== title"_s;
    report.lede = canaries().first();
    report.recordedAt = QDateTime::fromSecsSinceEpoch(1746100000, Qt::UTC);
    report.createdAt = report.recordedAt.addSecs(3600);
    report.duration = 3723.5;
    report.model = u"gpt-4o"_s;
    report.version = 3;
    double at = 0;
    for (const QString& text : canaries()) {
        report.tags << text;
        report.stats.push_back({u"11"_s, text, text});
        ReportChapter chapter;
        // Texts with the same first eight characters give chapters with the same id.
        chapter.id = text.left(8);
        chapter.label = text;
        chapter.title = text;
        chapter.start = at;
        // Moves the clock on as it sets the end: the first chapter runs 0 to 300, the next 300 to
        // 600. The block time below relies on this, 300 - 100 = 200, inside its chapter.
        chapter.end = at += 300;
        chapter.lede = text;
        ReportBlock block;
        // The chapter is not yet in the list, so the first one takes kind 0 and later ones go
        // round the kinds in turn.
        block.kind = ReportBlock::allKinds[report.chapters.size() % ReportBlock::allKinds.size()];
        block.title = text;
        block.text = text;
        block.time = at - 100;
        block.items = {text, text};
        chapter.blocks.push_back(block);
        report.chapters.push_back(chapter);
        report.takeaways << text;
    }
    report.closing = canaries().last();
    report.highlights = std::vector<ReportHighlight>{{canaries()[2], canaries()[3], 12.5}};
    report.tools = std::vector<ReportTool>{{canaries()[4], canaries()[5], std::nullopt}};
    report.notes = canaries();
    report.language = u"en"_s;
    store().saveReport(report, id);
    out.addFile(store().file(u"report.json"_s, id));
}
