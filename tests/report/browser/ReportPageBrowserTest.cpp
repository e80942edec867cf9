// The report page in a real browser: headless Chromium, driven over DevTools.

#include "DevTools.h"
#include "ReportPageSamples.h"
#include "ReportSamples.h"

#include "support/Need.h"
#include "support/Testing.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Closes an attribute and its tag, then adds an image whose failed load would call alert. Left
// unescaped, it would show as an extra image element, a request or a dialog.
const QString attack = u"\"><img src=x onerror=alert(1)>"_s;
// The HTML parser ends a script element at this text even inside a string literal, so quoting
// alone does not keep it within the script's data.
const QString scriptEnd = u"</script>"_s;

// Gives each test its own browser and its own directory for pages. A test calls load first, then
// acts on the page through evaluate, type and click, and at the end reads errors and requests,
// which are drawn from the events recorded since that load.
class ReportPageBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString program = QStandardPaths::findExecutable(u"chromium"_s);
        ORLATCH_NEED(!program.isEmpty(), "Debian's chromium (scripts/install-deps.sh)");
        // A fatal failure in SetUp keeps the test body from running, so the tests use `browser`
        // without checking it.
        ASSERT_TRUE(dir.isValid());
        browser = std::make_unique<DevTools>();
        ASSERT_TRUE(browser->start(program)) << "headless chromium did not answer on its DevTools port";
    }

    // Writes the page and loads it; true once its load event has fired.
    bool load(const QString& name, const QString& html)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(html.toUtf8());
        file.close();
        // Kept for requests, which leaves out the page's own address by exact comparison.
        pageUrl = QUrl::fromLocalFile(path).toString();
        // Must come before the navigation: a load event left from an earlier page would end the
        // wait below at once. It also starts errors, requests and dialogOpened afresh.
        browser->clearEvents();
        if (!browser->call(u"Page.navigate"_s, {{u"url"_s, pageUrl}}))
            return false;
        return browser->waitForEvent(u"Page.loadEventFired"_s);
    }

    // Console errors, uncaught exceptions and error log entries since the last load.
    QStringList errors() const
    {
        // Three kinds of event count: uncaught exceptions, console calls of type error, and log
        // entries at level error. Warnings and plain console output are ignored.
        QStringList out;
        for (const DevToolsEvent& e : browser->events()) {
            if (e.method == u"Runtime.exceptionThrown"_s)
                out.append(e.params.value(u"exceptionDetails"_s).toObject().value(u"text"_s).toString());
            else if (e.method == u"Runtime.consoleAPICalled"_s && e.params.value(u"type"_s).toString() == u"error"_s)
                out.append(u"console.error"_s);
            else if (e.method == u"Log.entryAdded"_s
                     && e.params.value(u"entry"_s).toObject().value(u"level"_s).toString() == u"error"_s)
                out.append(e.params.value(u"entry"_s).toObject().value(u"text"_s).toString());
        }
        return out;
    }

    // Every request other than the page itself.
    QStringList requests() const
    {
        QStringList out;
        for (const DevToolsEvent& e : browser->events())
            if (e.method == u"Network.requestWillBeSent"_s) {
                // The full address is compared, so a second file from the same directory would be
                // listed.
                const QString url = e.params.value(u"request"_s).toObject().value(u"url"_s).toString();
                if (url != pageUrl)
                    out.append(url);
            }
        return out;
    }

    bool dialogOpened() const
    {
        return std::any_of(browser->events().begin(), browser->events().end(),
                           [](const DevToolsEvent& e) { return e.method == u"Page.javascriptDialogOpening"_s; });
    }

    QString text(const QString& expression) { return browser->evaluate(expression).toString(); }

    // Setting `value` from a script fires no input event, so one is sent by hand. Its listeners
    // run before evaluate returns.
    void type(const QString& value)
    {
        browser->evaluate(u"(() => { const s = document.getElementById('qa-search'); s.value = %1;"
                          " s.dispatchEvent(new Event('input')); })()"_s.arg(jsString(value)));
    }
    void click(const QString& selector)
    {
        browser->evaluate(u"document.querySelector(%1).click()"_s.arg(jsString(selector)));
    }
    // Lets JSON do the quoting: the string is written as a one-element array and the brackets are
    // cut off, so ["free"] leaves "free" with its quotes. Quotes, backslashes and line breaks in
    // the text come out escaped.
    static QString jsString(const QString& s)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // Sets size and colour scheme, scrolls, and saves what is visible as a PNG. The overrides stay
    // in force for later calls. A failed ASSERT leaves this method alone; the calling test goes on
    // with its next picture.
    void shoot(const QString& name, int width, bool dark, const QString& scrollTo = {})
    {
        ASSERT_TRUE(browser->call(u"Emulation.setDeviceMetricsOverride"_s,
                                  {{u"width"_s, width}, {u"height"_s, 900}, {u"deviceScaleFactor"_s, 1},
                                   {u"mobile"_s, width < 600}}));
        ASSERT_TRUE(browser->call(
            u"Emulation.setEmulatedMedia"_s,
            {{u"features"_s, QJsonArray{QJsonObject{{u"name"_s, u"prefers-color-scheme"_s},
                                                    {u"value"_s, dark ? u"dark"_s : u"light"_s}}}}}));
        // An instant scroll overrides smooth scrolling, which could otherwise be caught halfway.
        browser->evaluate(scrollTo.isEmpty() ? u"window.scrollTo({top: 0, behavior: 'instant'})"_s
                                             : u"document.getElementById(%1).scrollIntoView({behavior: 'instant'})"_s.arg(jsString(scrollTo)));
        // Just the top has a position known beforehand; where a section ends up depends on the
        // layout.
        if (scrollTo.isEmpty()) {
            ASSERT_TRUE(browser->waitFor(u"window.scrollY === 0"_s));
        }
        // Waits until the page itself sees the chosen scheme, so the picture is not taken in the
        // former colours.
        ASSERT_TRUE(browser->waitFor(dark ? u"matchMedia('(prefers-color-scheme: dark)').matches"_s
                                          : u"!matchMedia('(prefers-color-scheme: dark)').matches"_s));
        const auto shot = browser->call(u"Page.captureScreenshot"_s, {{u"format"_s, u"png"_s}});
        ASSERT_TRUE(shot);
        // The picture arrives as base64 text inside the JSON reply. In the check below, the hex
        // escape ends before P, which is not a hex digit.
        const QByteArray png = QByteArray::fromBase64(shot->value(u"data"_s).toString().toLatin1());
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        QDir().mkpath(QStringLiteral(ORLATCH_SHOT_DIR));
        // ORLATCH_SHOT_DIR has to be a string literal, since it is joined to the slash at compile
        // time.
        QFile out(QStringLiteral(ORLATCH_SHOT_DIR "/") + name + u".png"_s);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);
    }

    // Declared before `browser`, so the browser is shut down before the directory with its pages
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<DevTools> browser;
    QString pageUrl;
};

}  // namespace

TEST_F(ReportPageBrowser, NavigationSearchAndFilters)
{
    const QString html = ReportHTML::page(ReportPageSamples::english(), ReportPageSamples::englishMarks(),
                                          ReportPageSamples::localLink, std::nullopt);
    ASSERT_TRUE(load(u"en.html"_s, html));
    EXPECT_TRUE(browser->waitFor(u"document.documentElement.classList.contains('js')"_s));
    // The tool column shows only with the script.
    EXPECT_EQ(text(u"getComputedStyle(document.querySelector('.qa-tools')).display"_s), u"block"_s);
    // Each time under the timeline stands on one line, the last one at the right edge too.
    EXPECT_TRUE(browser->evaluate(u"Array.from(document.querySelectorAll('.tl-axis span')).every("
                                  u"s => s.getBoundingClientRect().height <= 23)"_s).toBool())
        << text(u"Array.from(document.querySelectorAll('.tl-axis span')).map(s => s.getBoundingClientRect().height).join()"_s).toStdString();

    // Scrolling a chapter into the middle band marks its link.
    browser->evaluate(u"document.getElementById('s2').scrollIntoView({behavior: 'instant'})"_s);
    // The mark may follow the scroll with a delay, so it is polled. The empty object and `?.` keep
    // the expression from throwing while no link is marked.
    EXPECT_TRUE(browser->waitFor(u"(document.querySelector('.links a.on') || {}).dataset?.nav === 's2'"_s))
        << text(u"String((document.querySelector('.links a.on') || {}).textContent)"_s).toStdString();
    // The former link must lose its mark, not just the new one gain it.
    EXPECT_EQ(text(u"String(document.querySelectorAll('.links a.on').length)"_s), u"1"_s);
    EXPECT_TRUE(browser->waitFor(u"parseFloat(document.getElementById('progress').style.width) > 0"_s));

    // Each row sets both chip and search, so none depends on the row before. "  YEAR " finds a
    // question without that word in it, so case and outer blanks are ignored and more than the
    // question is searched. Chip and search must both match: Billing shows two, and "months"
    // narrows them to one.
    const struct {
        QString chip;  // data-tag to select, or empty for All
        QString search;
        QString count;
        QStringList shown;  // questions shown, in order
        int groupsShown;
    } steps[] = {
        {{}, {}, u"Showing 3 / 3"_s, {u"What about free plans?"_s, u"Annual billing?"_s, u"How often to raise prices?"_s}, 2},
        {{}, u"  YEAR "_s, u"Showing 1 / 3"_s, {u"How often to raise prices?"_s}, 1},
        {u"Billing"_s, {}, u"Showing 2 / 3"_s, {u"Annual billing?"_s, u"How often to raise prices?"_s}, 2},
        {u"Billing"_s, u"months"_s, u"Showing 1 / 3"_s, {u"Annual billing?"_s}, 1},
        {u"Plans"_s, u"nothing like this"_s, u"Showing 0 / 3"_s, {}, 0},
    };
    for (const auto& s : steps) {
        // An empty chip gives [data-tag=""], the button for All.
        click(u"[data-tag=\"%1\"]"_s.arg(s.chip));
        type(s.search);
        const std::string where = (s.chip + u" / "_s + s.search).toStdString();
        EXPECT_EQ(text(u"document.getElementById('qa-count').textContent"_s), s.count) << where;
        // With no question shown the joined text is empty; skipping empty parts turns it into an
        // empty list instead of a list with one empty string.
        const QStringList shown = text(u"Array.from(document.querySelectorAll('.qa-list details:not([hidden]) .q'))"
                                       ".map(q => q.textContent).join('\\n')"_s)
                                      .split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(shown, s.shown) << where;
        // A group whose questions are all filtered out has to disappear with them.
        EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('.seg-group:not([hidden])').length"_s).toInt(),
                  s.groupsShown);
        // The note for no matches is hidden exactly when at least one question is shown.
        EXPECT_EQ(browser->evaluate(u"document.getElementById('qa-none').hidden"_s).toBool(), !s.shown.isEmpty());
        EXPECT_EQ(text(u"String(document.querySelectorAll('.chips .on').length)"_s), u"1"_s);
        if (!s.search.trimmed().isEmpty()) {  // a search opens what it finds
            EXPECT_TRUE(browser->evaluate(u"Array.from(document.querySelectorAll('.qa-list details:not([hidden])')).every(d => d.open)"_s).toBool());
        }
    }
    // Back to all: expand and collapse act on every shown item.
    click(u"[data-tag=\"\"]"_s);
    // The last row left a search without matches, so the chip and the search are both reset before
    // the buttons are tried.
    type(QString());
    click(u"[data-open=\"0\"]"_s);
    EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('.qa-list details[open]').length"_s).toInt(), 0);
    click(u"[data-open=\"1\"]"_s);
    EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('.qa-list details[open]').length"_s).toInt(), 3);

    // The calculator recomputes from its sliders.
    browser->evaluate(u"(() => { const i = document.querySelector('[data-calc] input'); i.value = 2000;"
                      " i.dispatchEvent(new Event('input')); })()"_s);
    // 2000 × 0.30 × 0.10 = 60. U+2068 and U+2069 isolate each label, so one written right to left
    // cannot reorder the numbers around it.
    EXPECT_EQ(text(u"document.querySelector('.formula').textContent"_s),
              u"2,000 \u2068Visitors\u2069 × 30% \u2068Trial rate\u2069 × 10% \u2068Paid rate\u2069 = \u2068Result\u2069 60 \u2068USD\u2069"_s);

    // Events are cleared only by load, so these checks cover all the clicks and typing above.
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(requests(), QStringList());
}

TEST_F(ReportPageBrowser, HostileTextsStayText)
{
    // The first text tries to break out of an attribute, the second out of the inline script; a
    // page could withstand one and fail on the other.
    for (const QString& bad : {attack, scriptEnd}) {
        const Report report = ReportPageSamples::hostile(ReportSamples::full(), bad);
        const QString html = ReportHTML::page(report, ReportPageSamples::hostileMarks(bad), ReportPageSamples::localLink,
                                              std::nullopt);
        ASSERT_TRUE(load(u"hostile.html"_s, html));
        EXPECT_TRUE(browser->waitFor(u"document.documentElement.classList.contains('js')"_s)) << "the script did not run";
        // No picture is expected on this page, and one script, its own. More of either would mean
        // that text had been parsed as markup.
        EXPECT_EQ(browser->evaluate(u"document.images.length"_s).toInt(), 0);
        EXPECT_EQ(browser->evaluate(u"document.scripts.length"_s).toInt(), 1);
        // An exact match also rules out escaping twice or dropping characters. The checks cover
        // element content in several places and, with `dataset.result`, an attribute.
        EXPECT_EQ(text(u"document.querySelector('h1').textContent"_s), bad);
        EXPECT_EQ(text(u"document.querySelector('.brand').textContent"_s), bad);
        EXPECT_EQ(text(u"document.querySelector('.marklist b').textContent"_s), bad);
        EXPECT_EQ(text(u"document.querySelector('.qa-list .q').textContent"_s), bad);
        EXPECT_EQ(text(u"document.querySelector('[data-calc]').dataset.result"_s), bad);
        // Ids are replaced, so every chapter link still finds its section.
        EXPECT_TRUE(browser->evaluate(u"Array.from(document.querySelectorAll('.links a[data-nav]'))"
                                      ".every(a => document.getElementById(a.dataset.nav))"_s).toBool());
        // The search compares the literal text.
        type(bad);
        // All three questions are found, so neither the quotes nor the angle brackets are altered
        // before the comparison.
        EXPECT_EQ(text(u"document.getElementById('qa-count').textContent"_s), u"显示 3 / 3"_s);
        // An alert would be recorded as a dialog event.
        EXPECT_FALSE(dialogOpened());
        EXPECT_EQ(errors(), QStringList());
        EXPECT_EQ(requests(), QStringList());
    }
}

TEST_F(ReportPageBrowser, EachTextKeepsItsDirectionToItselfAndLongWordsWrap)
{
    // Every text of the report opens with RIGHT-TO-LEFT OVERRIDE. Each must end where its text
    // ends: the nearest box that bounds the override (an isolate, or a box of its own that is
    // not inline) holds that text and nothing else, so nothing around it turns round.
    const QString reversing = u"\u202Eabc"_s;
    ASSERT_TRUE(load(u"directions.html"_s,
                     ReportHTML::page(ReportPageSamples::hostile(ReportSamples::full(), reversing),
                                      ReportPageSamples::hostileMarks(reversing), ReportPageSamples::localLink,
                                      std::nullopt)));
    const QString leaks = uR"((() => {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        let texts = 0;
        const out = [];
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            if (!n.data.includes('\u202E') || !n.parentElement.getClientRects().length)
                continue;
            ++texts;
            let box = n.parentElement;
            for (;;) {
                const style = getComputedStyle(box);
                if (style.unicodeBidi.startsWith('isolate') || style.unicodeBidi === 'plaintext'
                    || style.display !== 'inline' || box === document.body)
                    break;
                box = box.parentElement;
            }
            if (box.textContent !== n.data)
                out.push(box.tagName + '.' + box.className + ': ' + box.textContent.slice(0, 40));
        }
        return texts + ' texts; ' + out.join(' | ');
    })())"_s;
    const QString read = text(leaks);
    // With no leak the result ends right after the count, as in "12 texts; ". The next check
    // rejects a count of zero, with which the first would pass without having tested anything.
    EXPECT_TRUE(read.endsWith(u" texts; "_s)) << read.toStdString();
    EXPECT_FALSE(read.startsWith(u"0 texts"_s));

    // A word longer than a phone's width wraps instead of widening the page.
    ASSERT_TRUE(load(u"long.html"_s, ReportHTML::page(ReportPageSamples::hostile(ReportSamples::full(), QString(300, u'x')),
                                                      {}, ReportPageSamples::localLink, std::nullopt)));
    ASSERT_TRUE(browser->call(u"Emulation.setDeviceMetricsOverride"_s,
                              {{u"width"_s, 375}, {u"height"_s, 800}, {u"deviceScaleFactor"_s, 1}, {u"mobile"_s, true}}));
    // Content that is too wide can enlarge innerWidth itself on a mobile viewport, so it is held
    // to 375 before scrollWidth is compared with it.
    const int width = browser->evaluate(u"window.innerWidth"_s).toInt();
    EXPECT_LE(width, 375);
    EXPECT_LE(browser->evaluate(u"document.documentElement.scrollWidth"_s).toInt(), width);
    EXPECT_EQ(errors(), QStringList());
}

TEST_F(ReportPageBrowser, Screenshots)
{
    ASSERT_TRUE(load(u"zh.html"_s, ReportHTML::page(ReportSamples::full(), ReportPageSamples::chineseMarks(),
                                                    ReportPageSamples::localLink, std::nullopt)));
    // Fonts have to be loaded before the first picture, or the text might still change its shape.
    EXPECT_TRUE(browser->waitFor(u"document.fonts.status === 'loaded'"_s));
    // Two widths, two schemes and three positions give twelve pictures, with names such as
    // report-page-375-dark-qa.png. The narrow width is below 600, so shoot treats it as a mobile
    // device.
    for (const int width : {1280, 375})
        for (const bool dark : {false, true}) {
            const QString name = u"report-page-%1-%2"_s.arg(width).arg(dark ? u"dark"_s : u"light"_s);
            shoot(name, width, dark);
            shoot(name + u"-chapter"_s, width, dark, u"s2"_s);
            shoot(name + u"-qa"_s, width, dark, u"qa"_s);
        }
    // A Chinese font is there: the title is not drawn in boxes of the fallback font.
    EXPECT_GT(browser->evaluate(u"document.fonts.check('16px \"Noto Sans CJK SC\"', '写作')"_s).toBool(), false);
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(requests(), QStringList());
}

TEST_F(ReportPageBrowser, ReadableWithoutScript)
{
    // Has to come before the load, while the page's script can still be kept from running.
    ASSERT_TRUE(browser->call(u"Emulation.setScriptExecutionDisabled"_s, {{u"value"_s, true}}));
    ASSERT_TRUE(load(u"plain.html"_s, ReportHTML::page(ReportSamples::full(), {}, ReportPageSamples::localLink, std::nullopt)));
    // Evaluation from the test still runs; the page's own script does not.
    EXPECT_FALSE(browser->evaluate(u"document.documentElement.classList.contains('js')"_s).toBool());
    // The search and filter tools stay hidden, since they would do nothing without the script.
    EXPECT_EQ(text(u"getComputedStyle(document.querySelector('.qa-tools')).display"_s), u"none"_s);
    // The questions are details elements, which the browser opens and closes by itself, so they
    // remain usable; all of them start closed.
    EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('.qa-list details').length"_s).toInt(), 3);
    EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('.qa-list details[open]').length"_s).toInt(), 0);
    // timeline, highlights, two chapters, questions, ending, tools, open points
    EXPECT_EQ(browser->evaluate(u"document.querySelectorAll('section').length"_s).toInt(), 8);
    EXPECT_EQ(requests(), QStringList());
}

TEST_F(ReportPageBrowser, PrintingOpensEveryQuestionThenRestoresTheFilter)
{
    ASSERT_TRUE(load(u"print.html"_s, ReportHTML::page(ReportPageSamples::english(), {}, ReportPageSamples::localLink,
                                                       std::nullopt)));
    ASSERT_TRUE(browser->waitFor(u"document.documentElement.classList.contains('js')"_s));
    click(u"[data-tag=\"Plans\"]"_s);
    type(u"free"_s);  // one shown and opened, two hidden
    // Gives two letters per question: s or h for shown or hidden, then o or c for open or closed.
    // So "so hc hc" means the first is shown and open and the other two are hidden and closed.
    const QString state = u"Array.from(document.querySelectorAll('.qa-list details'))"
                          ".map(d => (d.hidden ? 'h' : 's') + (d.open ? 'o' : 'c')).join(' ')"_s;
    EXPECT_EQ(text(state), u"so hc hc"_s);
    // The events are sent by hand, which runs the page's listeners without printing anything.
    browser->evaluate(u"window.dispatchEvent(new Event('beforeprint'))"_s);
    EXPECT_EQ(text(state), u"so so so"_s);
    // Both the filter and the open state must return: the first question stays open from the
    // search, the others are hidden and closed again.
    browser->evaluate(u"window.dispatchEvent(new Event('afterprint'))"_s);
    EXPECT_EQ(text(state), u"so hc hc"_s);
    // The count must still belong to the filter, not to the full list opened for printing.
    EXPECT_EQ(text(u"document.getElementById('qa-count').textContent"_s), u"Showing 1 / 3"_s);
    EXPECT_EQ(errors(), QStringList());
}
