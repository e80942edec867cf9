/*
 * Tests the word editor, the paste sheet and the row texts on their own, without a model or files.
 * Small callbacks take the place of the list: they record what a sheet hands over or return a
 * reason to refuse it. An empty reason lets the editor close, while any other text keeps it open.
 */
#include "core/L10n.h"
#include "ui/vocabulary/PasteWords.h"
#include "ui/vocabulary/WordEditor.h"
#include "ui/vocabulary/WordRow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimeZone>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

// The expected texts are Chinese, so the interface language is set before each test. It is set
// back afterwards because RowTexts switches to English.
class SheetsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::useInterfaceLanguage(false); }
    void TearDown() override { L10n::useInterfaceLanguage(false); }
};

}  // namespace

TEST_F(SheetsTest, MisheardSpellingsAreSplitAndTrimmed)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // Text is split at commas, 、, ； and line ends, each piece is trimmed and empty ones are
    // dropped. The full-width space is trimmed too, but a space inside a piece stays.
    const Case cases[] = {
        {u"  a、、b ,\n"_s, {u"a"_s, u"b"_s}},
        {u"\u3000Walfer\t、Wafo"_s, {u"Walfer"_s, u"Wafo"_s}},
        {u"x；x"_s, {u"x"_s, u"x"_s}},  // repeats stay
        {u" 、 ,"_s, {}},
        {u"a b"_s, {u"a b"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordEditor::wrongListOf(c.text), c.expected) << c.text.toStdString();
}

TEST_F(SheetsTest, SaveRule)
{
    struct Case {
        QString term;
        QString wrongs;
        bool canSave;
    };
    // A term may have 1 to 40 characters as a reader counts them: 39 letters and the emoji make 43
    // UTF-16 units but 40 characters. A spelling equal to the term apart from case blocks saving.
    const Case cases[] = {
        {QString(40, u'x'), {}, true},
        {QString(41, u'x'), {}, false},
        {QString(39, u'x') + u"👍🏽"_s, {}, true},  // an emoji with its skin tone is one character
        {QString(40, u'x') + u"👍🏽"_s, {}, false},
        {u"   "_s, {}, false},
        {u"ChatGPT"_s, u"chatgpt"_s, false},
        {u" ChatGPT "_s, u"chat gpt、Chat GPT"_s, true},
    };
    for (const Case& c : cases) {
        WordEditor editor(u"加词"_s, c.term, c.wrongs, nullptr);
        EXPECT_EQ(editor.canSave(), c.canSave) << c.term.toStdString();
    }
}

TEST_F(SheetsTest, SavingHandsOnTheCleanedValuesOnlyWhenAllowed)
{
    QString term;
    QStringList wrongs;
    int calls = 0;
    int closes = 0;
    // The empty string returned here means accepted, so the sheet closes after the call.
    WordEditor editor(u"编辑"_s, u"  "_s, u"chat gpt、 Chat GPT ,"_s, [&](const QString& t, const QStringList& w) {
        term = t;
        wrongs = w;
        ++calls;
        return QString();
    });
    QObject::connect(&editor, &WordEditor::closed, [&] { ++closes; });
    // While the term is blank, the explanation shows … in its place.
    EXPECT_EQ(editor.explanation(), u"所有录音里的「chat gpt、Chat GPT」都会自动改成「…」（原始识别结果不动）。"_s);
    // A blank term stops the save before the callback runs, so neither counter moves.
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(calls + closes, 0);
    editor.setTerm(u" ChatGPT\n"_s);
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(term, u"ChatGPT"_s);
    EXPECT_EQ(wrongs, (QStringList{u"chat gpt"_s, u"Chat GPT"_s}));
    EXPECT_EQ(closes, 1);
    editor.cancel();
    EXPECT_EQ(calls, 1);  // cancel only closes
    editor.setWrongs(u" "_s);
    EXPECT_EQ(editor.explanation(), u"只加进词库：AI 校对时按这个写法改。"_s);
}

TEST_F(SheetsTest, ARefusedSaveKeepsTheSheetOpenWithTheReason)
{
    int closes = 0;
    WordEditor editor(u"加词"_s, u"a@b"_s, {}, [](const QString& t, const QStringList&) {
        return t.contains(u'@') ? u"不行"_s : QString();
    });
    QObject::connect(&editor, &WordEditor::closed, [&] { ++closes; });
    // The callback's reason becomes the refusal text, and closed is not emitted.
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(editor.refusal(), u"不行"_s);
    EXPECT_EQ(closes, 0);
    editor.setTerm(u"ab"_s);  // a change takes the reason away
    EXPECT_TRUE(editor.refusal().isEmpty());
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(closes, 1);
}

TEST_F(SheetsTest, PastedListsAreCounted)
{
    struct Case {
        QString text;
        QStringList terms;
    };
    // Of the three lines only OK counts: the first is one character too long and the second
    // contains an @.
    const QString at = QString(41, u'y') + u"\nme@example.com\nOK"_s;
    const Case cases[] = {
        {{}, {}},
        {u"\n , 、\n；"_s, {}},
        {u"Kafka\nkafka\nKAFKA、Redis"_s, {u"Kafka"_s, u"Redis"_s}},
        {at, {u"OK"_s}},
    };
    for (const Case& c : cases) {
        // Declared before the sheet because the callback writes to it by reference. It stays empty
        // when there is nothing to add.
        QStringList handed;
        PasteWords paste([&](const QStringList& terms) { handed = terms; }, c.text);
        EXPECT_EQ(paste.countText(), QString::number(c.terms.size()) + u" 个词"_s);
        EXPECT_EQ(paste.canAdd(), !c.terms.isEmpty());
        EXPECT_EQ(paste.add(), !c.terms.isEmpty());
        EXPECT_EQ(handed, c.terms) << c.text.toStdString();
    }
    QStringList many;
    // 520 different words go in and the first 500 come out, in their order; the count shows the
    // cut before anything is added.
    for (int i = 0; i < 520; ++i)
        many.append(u"t"_s + QString::number(i));
    QStringList handed;
    PasteWords paste([&](const QStringList& terms) { handed = terms; }, many.join(u'\n'));
    EXPECT_EQ(paste.countText(), u"500 个词"_s);
    paste.add();
    EXPECT_EQ(handed, many.mid(0, 500));
}

TEST_F(SheetsTest, RowTexts)
{
    // Noon UTC leaves hours on either side before another time zone would change the date.
    VocabularyItem item{u"Claude"_s, {}, QDateTime(QDate(2025, 3, 5), QTime(12, 0), QTimeZone::utc()),
                        VocabularySource::manual};
    EXPECT_EQ(WordRow::wrongsText(item), u"—"_s);
    item.wrongs = {u"a"_s, u"b"_s};
    EXPECT_EQ(WordRow::wrongsText(item), u"a、b"_s);
    EXPECT_EQ(WordRow::addedText(item.added), u"25-03-05"_s);
    L10n::useInterfaceLanguage(true);
    EXPECT_EQ(WordRow::addedText(item.added), u"Mar 5, 2025"_s);

    // Puts other text on the clipboard first, so the final check can't pass on something left
    // there earlier.
    QGuiApplication::clipboard()->setText(u"before"_s);
    WordRow::copy(item.term);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Claude"_s);
}
