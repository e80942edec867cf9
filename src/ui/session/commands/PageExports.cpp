/*
 * Builds the text that the page's copy and export commands hand out, and writes it to files.
 * copyText() picks the content by the selected tab and, for Markdown, passes times through
 * SessionLink so that they become links. saveExportText() and writeMarks() both write through
 * AtomicFile and catch its FileError, but report differently: the first logs and asks through the
 * dialogs, the second collects reasons in its outcome and leaves showing them to the caller. The
 * functions are static and keep no state between calls.
 */
#include "ui/session/commands/PageExports.h"

#include "app/model/AppModel.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "core/AppLog.h"
#include "core/L10n.h"
#include "exchange/ShareCenter.h"
#include "library/MarksExport.h"
#include "library/SessionLink.h"
#include "library/SessionStore.h"
#include "library/Slides.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"
#include "summary/SlideNotes.h"
#include "summary/SpeakerLabels.h"
#include "base/FileNames.h"
#include "ui/session/SessionPane.h"
#include "ui/session/commands/PageDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <limits>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The raw or the readable paragraphs, by the page's own switch, so a copy matches what is being
// read.
std::vector<TranscriptParagraph> shownParagraphs(SessionPane& page)
{
    AppModel& model = page.model();
    return page.showRaw() ? model.rawParagraphs(page.id()) : model.readableParagraphs(page.id());
}

QString linkedStamps(const QString& text, const QString& id)
{
    return Transcript::linkStamps(text, [&](qint64 seconds) { return SessionLink::openURL(id, double(seconds)); });
}

// The copy and Markdown forms of the question history.
QString askText(SessionPane& page, bool markdown)
{
    // Entries are separated by a "---" rule with blank lines around it; an empty history gives an
    // empty text. Only the Markdown form has its stamps linked, the plain one keeps the answer as
    // stored.
    QStringList entries;
    for (const AskEntry& entry : page.model().store().askHistory(page.id())) {
        if (markdown)
            entries << u"**"_s + PageExports::tr("问：") + entry.question + u"**\n\n"_s
                           + linkedStamps(entry.answer, page.id());
        else
            entries << PageExports::tr("问：") + entry.question + u"\n\n"_s + entry.answer;
    }
    return entries.join(u"\n\n---\n\n"_s);
}

}  // namespace

QString PageExports::slidesTextSection(const std::vector<Slide>& slides)
{
    QStringList lines;
    for (const Slide& slide : slides) {
        // Put on one line because each slide becomes one list item; a line break inside the text
        // would end the item. A slide whose text comes out empty is left out.
        const QString text = Slides::oneLine(slide.text, std::numeric_limits<qsizetype>::max());
        if (!text.isEmpty())
            lines << u"- "_s + Transcript::clock(slide.time) + u' ' + text;
    }
    if (lines.isEmpty())
        return {};
    return u"## "_s + tr("幻灯片上的文字") + u"\n\n"_s + lines.join(u'\n');
}

// Transcript, slides and ask have their own branches, and any other tab falls through to the
// summary. The slides section is the same with and without Markdown. For the summary, only the
// plain form gets the line with the online report's address, and only when the share center has a
// record for this id.
QString PageExports::copyText(SessionPane& page, bool markdown)
{
    AppModel& model = page.model();
    const QString id = page.id();
    const SessionPane::Tab tab = page.tab();
    if (tab == SessionPane::Tab::transcript) {
        const auto speakers = model.speakerFile(id);
        if (markdown) {
            const auto labelled = Speakers::labelled(shownParagraphs(page), speakers, L10n::isEnglish(), true, 0, true);
            return Transcript::markdown(page.meta().title, page.meta().createdAt, labelled,
                                        [&](double seconds) { return SessionLink::openURL(id, seconds); });
        }
        return Transcript::stampedLines(
            Speakers::labelled(shownParagraphs(page), speakers, L10n::isEnglish(), false, 0, true));
    }
    if (tab == SessionPane::Tab::slides)
        return slidesTextSection(model.slides(id));
    if (tab == SessionPane::Tab::ask)
        return askText(page, markdown);
    const QString summary = model.store().summary(id).value_or(QString());
    if (markdown)
        return linkedStamps(summary, id);
    if (const auto record = page.sharing().record(id))
        return summary + u"\n\n"_s + tr("在线报告：") + record->url;
    return summary;
}

QString PageExports::defaultName(const QString& title, const QString& suffix)
{
    QString base = title;
    // A slash would be read as a folder separator: "Q1/Q2" becomes "Q1-Q2" before the length is
    // fitted.
    base.replace(u'/', u'-');
    return FileNames::fitted(base, suffix);
}

bool PageExports::saveExportText(const QString& text, const QString& path, PageDialogs* dialogs)
{
    try {
        // Only a FileError is turned into a false result; another exception would pass through to
        // the caller. The dialog is a notice with a single button, so its answer is ignored.
        AtomicFile::write(path, text.toUtf8());
        return true;
    } catch (const FileError& e) {
        AppLog::error(u"export "_s + QFileInfo(path).suffix() + u" failed: "_s + e.reason());
        if (dialogs)
            dialogs->ask(tr("没能保存文件"), e.userText(), {tr("好")}, [](int) {});
        return false;
    }
}

QString PageExports::imageFolder(const QString& path)
{
    const QFileInfo file(path);
    // completeBaseName() drops only the last extension: "talk.v2.md" leads to "talk.v2 图片". The
    // ending is translated, so the folder's name follows the interface language.
    return file.absolutePath() + u'/' + file.completeBaseName() + tr(" 图片");
}

// Works in three steps: find the slides shown at the marks, copy their images, write the Markdown.
// A failed folder or image adds a reason and does not stop the later steps, so the Markdown can be
// written while failures is not empty. Callers need to look at both fields.
PageExports::MarksOutcome PageExports::writeMarks(SessionPane& page, const QString& path)
{
    AppModel& model = page.model();
    const QString id = page.id();
    MarksOutcome outcome;
    const std::vector<Mark> marks = model.store().marks(id);
    // A name that is not the collector's own never becomes a path, here or in the Markdown.
    std::vector<Slide> slides;
    for (const Slide& slide : model.slides(id))
        if (Slides::isFileName(slide.file))
            slides.push_back(slide);

    // A set, so a slide shown at several marks is copied once. A mark with no slide adds nothing,
    // and with no names at all the folder is not created.
    std::set<QString> names;
    for (const Mark& mark : marks)
        if (const auto shown = Review::slide(mark.time, slides))
            names.insert(shown->file);

    const QString folder = imageFolder(path);
    const QString folderName = QFileInfo(folder).fileName();
    if (!names.empty()) {
        if (!QDir().mkpath(folder)) {
            outcome.failures << tr("没能建文件夹「%1」").arg(folderName);
        } else {
            for (const QString& name : names) {
                const QString target = folder + u'/' + name;
                // QFile::copy() does not overwrite, so an earlier export's image has to be removed
                // first. exists() follows links and is false for a dangling one, hence the
                // separate link test.
                const QFileInfo there(target);
                // Only a regular file of the slide's name is replaced; a folder or link stays.
                if (there.exists() || there.isSymLink()) {
                    if (there.isSymLink() || !there.isFile() || !QFile::remove(target)) {
                        outcome.failures << tr("没能替换「%1」").arg(name);
                        continue;
                    }
                }
                if (!QFile::copy(model.store().slideImageURL(name, id), target))
                    outcome.failures << tr("没能复制幻灯片「%1」").arg(name);
            }
        }
    }

    // The folder name becomes part of a link, where a space or a non-ASCII letter has to be
    // escaped: "talk 图片" becomes "talk%20%E5%9B%BE%E7%89%87". The folder on disk keeps its plain
    // name.
    const QByteArray encoded = QUrl::toPercentEncoding(folderName, "!$&'()*+,;=:@-._~");
    const QString folderRef = encoded.isEmpty() ? folderName : QString::fromLatin1(encoded);
    const QString text = Review::marksMarkdown(
        page.meta().title, page.meta().createdAt, marks, model.readableParagraphs(id), slides,
        [&](const Slide& slide) { return folderRef + u'/' + slide.file; },
        [&](double seconds) { return SessionLink::openURL(id, seconds); });
    // Images copied by now stay in place when this write fails; written is then still false.
    try {
        AtomicFile::write(path, text.toUtf8());
        outcome.written = true;
    } catch (const FileError& e) {
        outcome.failures << e.userText();
    }
    if (!outcome.failures.isEmpty())
        AppLog::error(u"export md failed: "_s + outcome.failures.join(u"; "_s));
    return outcome;
}
