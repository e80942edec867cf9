// The ask page on a desktop of its own (AskDesktopTest runs this under Xvfb):
// a library of 50 generated recordings, a language-model service and the
// embedding stand-in on 127.0.0.1. It asks in every scope and watches the answer
// stream, opens a found quote and a citation at their moments, reads again,
// deletes an answer and loses the service in the middle of one; and it takes the
// search model through its download. Pictures of each face go to
// $ORLATCH_SHOTS, named with $ORLATCH_SHOT_SUFFIX ("zh-light", "en-dark", …).

#include "AskWindow.h"

#include "core/L10n.h"
#include "ui/kit/Links.h"
#include "library/SeriesText.h"
#include "ui/kit/Theme.h"
#include "ui/session/SessionPane.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QQmlExtensionPlugin>

#include "support/Need.h"

using namespace Qt::StringLiterals;
using namespace askfixture;

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// Every link the desktop would open, caught.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    DesktopUrls()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopUrls() override
    {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    static constexpr const char* schemes[] = {"http", "https", "mailto", "file", "javascript"};
};

QString suffix() { return qEnvironmentVariable("ORLATCH_SHOT_SUFFIX", u"zh-light"_s); }

class AskDesktop : public AskWindowFixture {
protected:
    void SetUp() override
    {
        ORLATCH_NEED(qEnvironmentVariable("QT_QPA_PLATFORM") == u"xcb"_s, "an X server (AskDesktopTest runs this)");
        AskWindowFixture::SetUp();
        L10n::useInterfaceLanguage(suffix().startsWith(u"en"_s));
        Theme::instance()->setDark(suffix().endsWith(u"dark"_s));
    }

    // The recording's page opened and took the moment asked for: it shows that moment's source.
    bool pageTookSeek(AppModel& m, const QString& id, double seconds)
    {
        return waitFor([&] {
            const SessionPane* opened = view_->sessionPane();
            return opened && opened->id() == id && !m.pendingSeek() && opened->source() == std::optional(seconds);
        });
    }

    // The window as it is now, drawn anew.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORLATCH_SHOTS");
        if (folder.isEmpty() || !window)
            return;
        QDir().mkpath(folder);
        window->update();
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(folder + u'/' + name + u'-' + suffix() + u".png"_s)) << name.toStdString();
    }

    // The chip labelled `label`.
    QQuickItem* chip(const QString& label)
    {
        const auto& chips = page().chips()->chips();
        for (size_t i = 0; i < chips.size(); ++i)
            if (chips[i].label == label || (chips[i].range.kind == AskRange::Kind::custom && label.isEmpty()))
                return shown(u"ask.chip."_s + QString::number(i));
        ADD_FAILURE() << "no chip " << label.toStdString();
        return nullptr;
    }

    // Types the question, sends it with the button and waits for its answer.
    const AskAllEntry& ask(AppModel& m, const QString& question)
    {
        type(shown(u"ask.question"_s), question);
        click(u"ask.submit"_s);
        EXPECT_TRUE(waitFor([&] { return !m.askAllState()->job(); }, 30'000));
        EXPECT_FALSE(m.askAllState()->error()) << m.askAllState()->error().value_or(QString()).toStdString();
        return m.askAllState()->entries().back();
    }

    // The ids of the listed recordings a scope admits.
    static QSet<QString> admitted(const AppModel& m, const AskScope& scope)
    {
        std::vector<AskScope::Item> items;
        for (const SessionMeta& s : m.sessions())
            items.push_back({s.id, s.createdAt, s.series});
        const QStringList ids = scope.filter(items);
        return {ids.begin(), ids.end()};
    }
};

// The service's answers: the quoted recording at its fact's time, with the canaries.
QString answerFor(const QString& user)
{
    if (isUnderstanding(user))
        return u"{}"_s;
    // The first quoted line the prompt gives, as "[R1 00:03:20]".
    static const QRegularExpression quoted(u"\\[R\\d+ \\d\\d:\\d\\d:\\d\\d\\]"_s);
    const QString cite = quoted.match(user).captured(0);
    if (isAnswer(user))
        return u"根据录音，专业版每月九十九元 "_s + cite + u"。\n\n- 招聘需求下周三前提交 "_s + cite
               + u"\n- 原样显示：<b>x</b> 和 <img src=x onerror=alert(1)>，[点这里](javascript:alert(1))。"_s;
    return u"细读后：专业版每月九十九元 "_s + cite + u"。"_s;
}

}  // namespace

TEST_F(AskDesktop, AnEmptyLibraryHasNothingToAsk)
{
    AppModel& m = makeModel();
    open(m);
    EXPECT_EQ(page().countText(), L10n::isEnglish() ? u"0 recordings"_s : u"0 条录音"_s);
    EXPECT_FALSE(shown(u"ask.submit"_s)->isEnabled());
    EXPECT_TRUE(shown(u"ask.emptyHint"_s));
    EXPECT_FALSE(find(u"ask.clear"_s)->isVisible());
    shoot(u"ask-empty"_s);
}

TEST_F(AskDesktop, AsksEveryScopeAndOpensTheMomentsItCites)
{
    const auto made = seedLibrary(50);
    writeFile(spec.modelFile(), modelFile.content);  // the search model is here: vectors are computed
    searchModel = std::make_unique<LocalAIModel>(spec, *providers, *searchServer);
    ASSERT_TRUE(searchModel->isReady());
    connectChat(answerFor);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    open(m);
    bool indexShot = false;
    QObject::connect(&page(), &AskAllPane::changed, &page(), [&] {
        if (!indexShot && state->indexing() && state->indexing()->done >= 3) {
            indexShot = true;
            shoot(u"ask-indexing"_s);
        }
    });
    ASSERT_TRUE(waitFor([&] { return indexShot && !page().indexing(); }, 60'000));
    EXPECT_TRUE(shown(u"ask.meaning"_s));
    EXPECT_FALSE(find(u"ask.searchCard"_s)->isVisible());
    ASSERT_TRUE(waitFor([&] { return page().aiAvailable(); }));

    // The whole library: the answer streams in after the found quotes.
    QList<int> lengths;
    bool quotesFirst = false;
    QObject::connect(&page(), &AskAllPane::jobChanged, &page(), [&] {
        QQuickItem* answer = find(u"ask.running.answer"_s);
        QQuickItem* hits = find(u"ask.running.hits"_s);
        if (hits && hits->isVisible() && lengths.isEmpty())
            quotesFirst = true;
        if (answer && answer->isVisible()) {
            const int length = answer->property("text").toString().size();
            if (lengths.isEmpty() || lengths.last() != length)
                lengths.append(length);
        }
    });
    click(chip(L10n::isEnglish() ? u"All recordings"_s : u"全部录音"_s));
    const AskAllEntry all = ask(m, u"专业版每月多少钱？"_s);
    EXPECT_TRUE(quotesFirst) << "the found quotes show until the answer streams";
    EXPECT_GT(lengths.size(), 5) << "the answer grew on screen bit by bit";
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    EXPECT_FALSE(all.hits.empty());
    EXPECT_TRUE(all.answer.contains(u"(kest-open:"_s));

    // Each other scope: its label on the entry, its quotes from inside it.
    const QString series = u"产品课"_s;
    const struct {
        QString chipLabel;
        QString question;
    } scopes[] = {
        {L10n::isEnglish() ? u"Last 7 days"_s : u"最近 7 天"_s, u"招聘需求什么时候交？"_s},
        {L10n::isEnglish() ? u"Last 30 days"_s : u"最近 30 天"_s, u"午睡多久最合适？"_s},
        {series, u"注册转化率是怎么提升的？"_s},
    };
    for (const auto& s : scopes) {
        click(chip(s.chipLabel));
        const AskScope scope = state->scope();
        ASSERT_FALSE(scope.isAll()) << s.chipLabel.toStdString();
        const AskAllEntry& e = ask(m, s.question);
        EXPECT_EQ(e.scope, askAllScopeLabel(scope)) << s.chipLabel.toStdString();
        const QSet<QString> inside = admitted(m, scope);
        for (const AskAllHit& h : e.hits)
            EXPECT_TRUE(inside.contains(h.id)) << s.chipLabel.toStdString() << " " << h.id.toStdString();
    }
    // Dates of the user's own: the last ten days.
    click(chip(QString()));
    ASSERT_TRUE(page().pickingDates());
    QQuickItem* fromField = shown(u"ask.dates.from.field"_s);
    fromField->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    type(fromField, page().dateText(QDate::currentDate().addDays(-10)));
    QTest::keyClick(window, Qt::Key_Return);
    click(u"ask.dates.ok"_s);
    EXPECT_EQ(state->scope(), AskScope::days(QDate::currentDate().addDays(-10), QDate::currentDate()));
    {
        const AskAllEntry& e = ask(m, u"马拉松备赛怎么减量？"_s);
        const QSet<QString> inside = admitted(m, state->scope());
        for (const AskAllHit& h : e.hits)
            EXPECT_TRUE(inside.contains(h.id)) << h.id.toStdString();
    }
    click(chip(L10n::isEnglish() ? u"All recordings"_s : u"全部录音"_s));

    // Markup in titles, passages and answers is shown as written, and a script link opens nothing.
    {
        DesktopUrls desktop;
        QSignalSpy app(Links::instance(), &Links::appLinkActivated);
        QQuickItem* answer = shown(u"ask.entry.answer"_s, shown(u"ask.entry.0"_s));
        QString written;
        for (QQuickItem* edit : textViews(answer))
            written += plainText(edit);
        EXPECT_TRUE(written.contains(u"<b>x</b> 和 <img src=x onerror=alert(1)>"_s)) << written.toStdString();
        const Route before = m.route();
        ASSERT_TRUE(clickLink(answer, u"点这里"_s));
        QCoreApplication::processEvents();
        EXPECT_TRUE(desktop.opened.isEmpty());
        EXPECT_EQ(app.count(), 0);
        EXPECT_EQ(m.route(), before);
    }

    // A found quote opens its recording at its start.
    const int newest = 0;
    QQuickItem* block = shown(u"ask.entry.%1"_s.arg(newest));
    click(shown(u"ask.entry.hitsToggle"_s, block));
    QQuickItem* hit = shown(u"ask.hit.0"_s, block);
    shoot(u"ask-answer"_s);
    {
        QList<QQuickItem*> titles;
        allNamed(block, u"ask.hit.title"_s, titles);
        allNamed(block, u"ask.hit.quote"_s, titles);
        bool markupShown = false;
        for (QQuickItem* t : titles) {
            EXPECT_EQ(t->property("textFormat").toInt(), 0) << "plain text";
            markupShown = markupShown || t->property("text").toString().contains(u'<');
        }
        EXPECT_TRUE(markupShown) << "a canary title or passage is among the quotes";
    }
    const AskAllHit first = state->entries().back().hits.front();
    reveal(hit);
    click(hit);
    EXPECT_EQ(m.route(), Route::session(first.id));
    EXPECT_TRUE(pageTookSeek(m, first.id, first.start));

    // A citation in an answer: the cited recording at the cited second.
    m.setRoute(Route::askAll());
    ASSERT_TRUE(shown(u"askAll"_s));
    QQuickItem* entry = shown(u"ask.entry.0"_s);
    QQuickItem* answer = shown(u"ask.entry.answer"_s, entry);
    const auto cited = SeriesText::parseCitationLink(
        QRegularExpression(u"\\((kest-open:[^)]+)\\)"_s).match(state->entries().back().answer).captured(1));
    ASSERT_TRUE(cited) << state->entries().back().answer.toStdString();
    QString label;
    for (const SessionMeta& s : m.sessions())
        if (s.id == cited->id)
            label = s.title;
    ASSERT_TRUE(clickLink(answer, label));
    EXPECT_EQ(m.route(), Route::session(cited->id));
    EXPECT_TRUE(pageTookSeek(m, cited->id, cited->seconds));

    // Read again: asked first, then the entry's answer is rewritten in place.
    m.setRoute(Route::askAll());
    entry = shown(u"ask.entry.0"_s);
    const QDateTime rereadAt = state->entries().back().askedAt;
    click(shown(u"ask.entry.deepRead"_s, entry));
    ASSERT_TRUE(waitFor([&] { return alert.showing(); }));
    click(u"alert.button0"_s);
    ASSERT_TRUE(waitFor([&] { return !state->deepJob() && state->entries().back().deepRead == true; }, 30'000));
    EXPECT_EQ(state->entries().back().askedAt, rereadAt);
    EXPECT_TRUE(shown(u"ask.entry.meta"_s, shown(u"ask.entry.0"_s))->property("text").toString().contains(
        L10n::isEnglish() ? u"Read in full"_s : u"已逐条细读"_s));

    // Delete one answer from its menu.
    const size_t before = state->entries().size();
    const QString gone = state->entries()[before - 2].question;
    QQuickItem* second = shown(u"ask.entry.1"_s);
    click(shown(u"ask.entry.more"_s, second));
    click(shown(u"ask.entry.delete"_s, second));
    ASSERT_TRUE(waitFor([&] { return alert.showing(); }));
    EXPECT_EQ(state->entries().size(), before) << "asked first";
    click(u"alert.button0"_s);
    ASSERT_TRUE(waitFor([&] { return state->entries().size() == before - 1; }));
    for (const AskAllEntry& e : state->entries())
        EXPECT_NE(e.question, gone);

    // The service goes away in the middle of an answer: the error is shown.
    chat->setChunkDelay(150);
    type(shown(u"ask.question"_s), u"咖啡怎么烘最平衡？"_s);
    click(u"ask.submit"_s);
    ASSERT_TRUE(waitFor([&] { return !page().jobText().isEmpty(); }, 30'000));
    chat->kill();
    ASSERT_TRUE(waitFor([&] { return !state->job(); }, 30'000));
    ASSERT_TRUE(state->error());
    EXPECT_EQ(state->entries().size(), before - 1) << "a broken answer is not kept";
    // The error under its own question, above the older answers.
    EXPECT_EQ(shown(u"ask.failed.question"_s)->property("text").toString(), u"咖啡怎么烘最平衡？"_s);
    EXPECT_TRUE(shown(u"ask.failed.error"_s));
    EXPECT_FALSE(find(u"ask.error"_s)->isVisible());
    shoot(u"ask-error"_s);
}

TEST_F(AskDesktop, TheSearchModelIsDownloadedPausedResumedAndChecked)
{
    seedLibrary(8);
    AppModel& m = makeModel();
    open(m, 1100, 720);
    SearchModelCard& card = *page().searchCard();
    card.setServerFound(true);  // what runs the model is there: the download is offered
    ASSERT_TRUE(shown(u"ask.searchCard.prompt"_s));
    shoot(u"ask-card-prompt"_s);

    modelFile.chunkDelayMs = 150;
    click(u"ask.searchCard.download"_s);
    ASSERT_TRUE(waitFor([&] { return card.fraction() > 0.25; }));
    EXPECT_TRUE(shown(u"ask.searchCard.progress"_s));
    shoot(u"ask-card-progress"_s);
    click(u"ask.searchCard.pause"_s);
    ASSERT_TRUE(waitFor([&] { return card.face() == u"prompt"_s; }));
    EXPECT_EQ(shown(u"ask.searchCard.download"_s)->property("text").toString(),
              L10n::isEnglish() ? u"Resume"_s : u"继续下载"_s);
    shoot(u"ask-card-paused"_s);

    // The file served does not match its digest.
    const QByteArray good = modelFile.content;
    modelFile.content[good.size() - 1] = char(good[good.size() - 1] ^ 0x5a);
    modelFile.chunkDelayMs = 0;
    click(u"ask.searchCard.download"_s);
    ASSERT_TRUE(waitFor([&] { return !searchModel->isDownloading(); }));
    EXPECT_TRUE(shown(u"ask.searchCard.failure"_s));
    shoot(u"ask-card-failed"_s);

    // The right file: checked, then the card is gone and search by meaning is on.
    modelFile.content = good;
    bool checkingShot = false;
    QObject::connect(&card, &SearchModelCard::changed, &card, [&] {
        if (card.face() == u"checking"_s && !checkingShot) {
            checkingShot = true;
            shoot(u"ask-card-checking"_s);
        }
    });
    click(u"ask.searchCard.download"_s);
    ASSERT_TRUE(waitFor([&] { return searchModel->isReady(); }));
    EXPECT_TRUE(checkingShot);
    ASSERT_TRUE(waitFor([&] { return !find(u"ask.searchCard"_s)->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return page().meaningSearchOn(); }, 30'000));
}

// Every control of the page is reached with Tab, tells its name and role, shows
// its focus and acts on Space and Return; Return in the box asks.
TEST_F(AskDesktop, TheKeyboardReachesAndPressesEveryControl)
{
    seedLibrary(8);
    writeFile(spec.modelFile(), modelFile.content);
    searchModel = std::make_unique<LocalAIModel>(spec, *providers, *searchServer);
    connectChat(answerFor);
    AppModel& m = makeModel();
    open(m, 1100, 560);  // short: the answer's controls start below the fold
    ASSERT_TRUE(waitFor([&] { return !page().indexing() && page().aiAvailable(); }, 60'000));
    const auto state = m.askAllState();
    QQuickItem* box = shown(u"ask.question"_s);
    type(box, u"专业版每月"_s);
    // Return while the input method composes belongs to the input method.
    {
        QInputMethodEvent composing(u"duoshao"_s, {});
        QCoreApplication::sendEvent(window->activeFocusItem(), &composing);
        ASSERT_TRUE(box->property("inputMethodComposing").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(state->job()) << "nothing is asked while composing";
        EXPECT_TRUE(state->entries().empty());
    }
    type(box, u"多少钱？"_s);
    ASSERT_FALSE(box->property("inputMethodComposing").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return state->entries().size() == 1 && !state->job(); }, 30'000));
    EXPECT_EQ(state->entries().back().question, u"专业版每月多少钱？"_s);
    // The answer's row is laid out with the window's next frame, which may wait for the last one's drawing.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* more = find(u"ask.entry.more"_s);
        return more && more->isVisible();
    }, 30'000)) << "the answer's controls were not shown in 30 s";

    // Tab from the box walks the controls in order, each named, with its role and its focus shown.
    box->forceActiveFocus();
    QStringList walked;
    for (int i = 0; i < 24; ++i) {  // the answers' citations are stops of their own
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_TRUE(focused);
        walked.append(focused->objectName());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focused);
        if (!focused->objectName().startsWith(u"ask."_s))
            continue;  // the sidebar's, on the way round
        ASSERT_TRUE(a) << focused->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << focused->objectName().toStdString();
        EXPECT_TRUE(a->role() == QAccessible::Button || a->role() == QAccessible::RadioButton
                    || a->role() == QAccessible::ButtonMenu || a->role() == QAccessible::EditableText)
            << focused->objectName().toStdString() << " " << a->role();
        if (focused->metaObject()->indexOfProperty("visualFocus") >= 0) {
            EXPECT_TRUE(focused->property("visualFocus").toBool()) << focused->objectName().toStdString();
        }
        // The list brings what takes the focus into its view.
        if (QQuickItem* list = find(u"ask.list"_s); list->isAncestorOf(focused)) {
            const QRectF at = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
            EXPECT_TRUE(at.top() >= 0 && at.bottom() <= list->height()) << focused->objectName().toStdString();
        }
    }
    const int chips = int(page().chips()->chips().size());
    for (int i = 0; i < chips; ++i)
        EXPECT_TRUE(walked.contains(u"ask.chip."_s + QString::number(i))) << walked.join(u' ').toStdString();
    for (const QString& name : {u"ask.suggestion.0"_s, u"ask.suggestion.1"_s, u"ask.entry.source.0"_s,
                                u"ask.entry.hitsToggle"_s, u"ask.entry.deepRead"_s, u"ask.entry.more"_s})
        EXPECT_TRUE(walked.contains(name)) << name.toStdString() << ": " << walked.join(u' ').toStdString();

    // Space and Return press a chip; Return opens the found quotes and presses a quote.
    shown(u"ask.chip.1"_s)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return page().range().kind == AskRange::Kind::last7; }));
    shown(u"ask.chip.2"_s)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page().range().kind == AskRange::Kind::last30; }));
    QQuickItem* entry = shown(u"ask.entry.0"_s);
    shown(u"ask.entry.hitsToggle"_s, entry)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem* hit = shown(u"ask.hit.0"_s, entry);
    hit->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    const AskAllHit first = state->entries().back().hits.front();
    ASSERT_TRUE(waitFor([&] { return m.route() == Route::session(first.id); }));
    EXPECT_TRUE(pageTookSeek(m, first.id, first.start));
}

#include "AskDesktopScenario.moc"
