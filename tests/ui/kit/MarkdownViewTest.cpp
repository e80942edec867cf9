/*
 * Checks where links go and how the markdown view splits a text into block items, by loading real
 * QML windows and reading back what they show. The fixture's window has a link handler and a
 * source handler that push what they receive into window properties. The tests find blocks by
 * index, read their text documents, set a new text or send clicks, and wait for the result. In the
 * tests without a host handler a recorder takes the place of the desktop, so an address is noted
 * instead of opened.
 */
#include "KitQml.h"
#include "ui/kit/Links.h"

#include <QDesktopServices>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// A statically linked QML plugin has to be named in the executable; otherwise the linker may drop
// it and its QML types would not be registered.
Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)

namespace {

// Stands in for the desktop's URL handler for the schemes the desktop gets.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the name "open", so that has to stay a slot taking one QUrl. The
    // file and javascript schemes are recorded as well, so a link wrongly passed to the desktop
    // shows up in the list.
    DesktopUrls()
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers belong to the whole process, so they are taken off for the tests that run later
    // in it.
    ~DesktopUrls() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // In the order they came. The tests compare the whole list, so one address too many fails them
    // too.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

TEST(KitLinks, GoWhereTheyBelongAndNowhereElse)
{
    DesktopUrls desktop;
    QSignalSpy app(Links::instance(), &Links::appLinkActivated);
    const struct {
        QString link;
        Links::Target target;
    } cases[] = {
        {u"https://example.com/x"_s, Links::Desktop}, {u"http://example.com"_s, Links::Desktop},
        {u"mailto:a@example.com"_s, Links::Desktop},  {u"orlatch://open/abc?t=5"_s, Links::App},
        {u"kest-seek:330"_s, Links::Seek},            {u"kest-seek:x1"_s, Links::None},
        {u"file:///etc/passwd"_s, Links::None},       {u"javascript:alert(1)"_s, Links::None},
        {u"ftp://example.com"_s, Links::None},        {u"relative/path"_s, Links::None},
        {u"https://"_s, Links::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Links::instance()->open(c.link), c.target) << c.link.toStdString();
    // The three Desktop cases in table order. A file or javascript link passed on would be listed
    // here; ftp has no recorder and is checked by the returned target alone.
    EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl(u"https://example.com/x"_s), QUrl(u"http://example.com"_s),
                                           QUrl(u"mailto:a@example.com"_s)}));
    ASSERT_EQ(app.size(), 1);
    EXPECT_EQ(app.at(0).at(0).toUrl(), QUrl(u"orlatch://open/abc?t=5"_s));
    EXPECT_EQ(Links::seekSeconds(u"kest-seek:3723"_s), 3723);
}

namespace {

// The six lines of the text become blocks 0 to 5: a heading, a list item, a quote, a paragraph, a
// rule and a ticked task.
struct MarkdownViewWindow : ::testing::Test {
    void SetUp() override
    {
        // The raw string leaves \n as typed, and QML makes the line breaks of it. push() changes
        // the arrays in place without a change signal, so the tests poll them.
        window = kitWindow(engine, R"(
Window {
    width: 500; height: 600
    property var handled: []
    property var sources: []
    MarkdownView {
        objectName: "view"
        width: 480
        showsSource: true
        linkHandler: function (link) { if (link.startsWith("kest-seek:")) { handled.push(link); return true } return false }
        onSource: (text) => sources.push(text)
        text: "# 标题 Title\n- 第一点 [00:01:05]\n> 引用 <script>alert(1)</script>\n[去看看](https://example.com) <img src=x onerror=alert(1)>\n---\n- [x] 完成 done"
    }
})");
        // A fatal failure in SetUp skips the test body, so the tests use the window without
        // checking it again.
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    }
    // Looked up anew on each call, so a test sees the item that holds the index now; null is read
    // as "no such block".
    QQuickItem* block(int index) const { return findItem(*window, u"markdown.block"_s + QString::number(index)); }
    // The text shown by the first text view inside an item.
    static QQuickItem* textIn(QQuickItem* item)
    {
        // A text view is known by its textDocument property, not by its type. The search goes
        // depth first and returns null for an item without text, such as a rule.
        if (item->property("textDocument").isValid())
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = textIn(child))
                return found;
        return nullptr;
    }
    // Reads the text from the document behind the view. The item must not be null; one without a
    // text view gives an empty string.
    static QString shown(QQuickItem* item)
    {
        QQuickItem* text = textIn(item);
        return text ? text->property("textDocument").value<QQuickTextDocument*>()->textDocument()->toPlainText() : QString();
    }

    // Declared before the window, so it is destroyed after it: the window's QML objects need their
    // engine until they are gone.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace

TEST_F(MarkdownViewWindow, ShowsEachBlockAsPlainTextWithItsLinks)
{
    // Fatal, because the reads below would go through a null item if the text gave fewer than six
    // blocks.
    ASSERT_TRUE(block(5));
    EXPECT_EQ(shown(block(0)), u"标题 Title"_s);
    EXPECT_EQ(shown(block(1)), u"第一点 01:05"_s);
    EXPECT_EQ(shown(block(2)), u"引用 <script>alert(1)</script>"_s);
    EXPECT_EQ(shown(block(3)), u"去看看 <img src=x onerror=alert(1)>"_s);
    EXPECT_FALSE(textIn(block(4))) << "a rule";
    EXPECT_EQ(shown(block(5)), u"完成 done"_s);
    // 0 is TextEdit.PlainText, under which tags in the text stay characters. Block 4, the rule, is
    // left out because it has no text view to ask.
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_EQ(textIn(block(i))->property("textFormat").toInt(), 0) << "plain text, block " << i;
}

// Text that grows as a model streams it: the blocks already shown keep their
// items, the last one changes in place, new ones are added, a shorter text
// drops what it no longer holds.
TEST_F(MarkdownViewWindow, GrowingTextKeepsTheBlocksAlreadyShown)
{
    QObject* view = window->findChild<QObject*>(u"view"_s);
    ASSERT_TRUE(view);
    view->setProperty("text", u"第一段\n- 第一点"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(1) && shown(block(1)) == u"第一点"_s; }, 30'000));
    // A QPointer turns null when its item is destroyed, so a new item at the same address cannot
    // pass for the old one.
    const QPointer<QQuickItem> first = block(0), second = block(1);
    const QPointer<QQuickItem> firstText = textIn(block(0));
    view->setProperty("text", u"第一段\n- 第一点，接着说"_s);
    // One pass of the event loop and no wait: the changed block has to show its new text by then.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(block(1)), u"第一点，接着说"_s);
    view->setProperty("text", u"第一段\n- 第一点，接着说\n\n第二段"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(2) && shown(block(2)) == u"第二段"_s; }, 30'000));
    EXPECT_TRUE(first && block(0) == first && textIn(block(0)) == firstText) << "the first block is the same item";
    EXPECT_TRUE(second && block(1) == second) << "the changed block is the same item";
    view->setProperty("text", u"第一段"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !block(1); }, 30'000));
    EXPECT_EQ(block(0), first);
}

TEST_F(MarkdownViewWindow, ATimeLinkGoesToTheHostAndTheJumpButtonHandsOverTheLine)
{
    QQuickItem* text = textIn(block(1));
    ASSERT_TRUE(text);
    // Where the link's characters are: after "第一点 ".
    QRectF at;
    // The four characters before the link take positions 0 to 3 and "01:05" starts at 4, so the
    // cursor rectangle at 5 lies between its first two digits, inside the link.
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, 5));
    const QPoint click = text->mapToScene(at.center()).toPoint();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("handled").toList().size() == 1; }, 30'000));
    // 00:01:05 is 60 + 5 = 65 seconds.
    EXPECT_EQ(window->property("handled").toList().at(0).toString(), u"kest-seek:65"_s);

    QQuickItem* jump = findItem(block(1), u"sourceLine.jump"_s);
    ASSERT_TRUE(jump);
    // The button reaches full opacity only with the pointer on the row, so the pointer moves there
    // first and the click waits for it.
    QTest::mouseMove(window.get(), jump->mapToScene(QPointF(8, 8)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return jump->opacity() == 1; }, 30'000)) << "seen while the pointer is on the row";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, jump->mapToScene(QPointF(8, 8)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("sources").toList().size() == 1; }, 30'000));
    // The line comes without its "- " marker but with the bracketed time, which the block itself
    // shows as 01:05.
    EXPECT_EQ(window->property("sources").toList().at(0).toString(), u"第一点 [00:01:05]"_s) << "as written";
}

// A text that grows token by token, as a streamed answer does, changes its
// blocks in place: the blocks before the growing end keep their rows, the end
// block shows the new text, new blocks join at the end and gone ones leave.
TEST_F(MarkdownViewWindow, AGrowingTextKeepsTheBlocksThatDidNotChange)
{
    QObject* view = findItem(*window, u"view"_s);
    ASSERT_TRUE(view);
    const QString start = u"开头\n- 一\n- 二"_s;
    view->setProperty("text", start);
    // The fixture's text had six blocks. Waiting until block 3 is gone makes sure the pointers
    // below are taken from the new text's items.
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(2) && shown(block(2)) == u"二"_s && !block(3); }, 30'000));
    QPointer<QQuickItem> title = block(0), first = block(1), growing = block(2);
    QString text = start;
    // Four updates with no event loop between them: the last block grows by two characters, then a
    // fourth block joins and grows by one.
    for (const QString& token : {u"点"_s, u"五"_s, u"\n- 三"_s, u"点"_s}) {
        text += token;
        view->setProperty("text", text);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return block(3) && shown(block(3)) == u"三点"_s; }, 30'000));
    EXPECT_TRUE(title && first && growing) << "kept blocks were made again";
    EXPECT_EQ(block(2), growing.data());
    EXPECT_EQ(shown(block(2)), u"二点五"_s);
    EXPECT_EQ(shown(block(1)), u"一"_s);

    // A block whose kind changes shows as its new kind; blocks past the end go.
    view->setProperty("text", u"开头\n> 一"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !block(2); }, 30'000));
    EXPECT_EQ(block(0), title.data());
    EXPECT_EQ(shown(block(1)), u"一"_s);
    // The list item that held index 1 had the same text, so only the kind tells that the block is
    // now a quote.
    EXPECT_EQ(block(1)->property("kind").toString(), u"quote"_s);
}

// A host without a handler of its own leaves links to the kit: the desktop gets web links, nothing else opens.
TEST(MarkdownViewLinks, WithoutAHostHandlerWebLinksGoToTheDesktopAndOthersNowhere)
{
    DesktopUrls desktop;
    QQmlEngine engine;
    auto window = kitWindow(engine, R"qml(
Window {
    width: 500; height: 200
    MarkdownView { objectName: "view"; width: 480; text: "[去](https://example.com/x) [坏](javascript:alert(1))" }
})qml");
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30'000));
    QQuickItem* block = findItem(*window, u"markdown.block0"_s);
    ASSERT_TRUE(block);
    QQuickItem* jump = findItem(block, u"sourceLine.jump"_s);
    ASSERT_TRUE(jump);
    EXPECT_FALSE(jump->isVisible()) << "no jump button without a source handler";
    QQuickItem* text = MarkdownViewWindow::textIn(block);
    // The rectangle is the cursor's, at the character's leading edge; 2 pixels further right the
    // click lands on the character itself.
    const auto clickAt = [&](int position) {
        QRectF at;
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, position));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, text->mapToScene(at.center() + QPointF(2, 0)).toPoint());
    };
    // The refused link is clicked first. Once the web link has arrived, the earlier click has been
    // dealt with too, so a list of one address shows that it opened nothing.
    clickAt(2);  // "坏"
    clickAt(0);  // "去"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, 30'000));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(u"https://example.com/x"_s)});
}

#include "MarkdownViewTest.moc"
