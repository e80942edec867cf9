/*
 * Supplies the report page's fixed wording in the writing language. Nearly every label holds an
 * English and a Chinese literal and leaves the choice to pick, which converts the Chinese one for
 * traditional characters and looks up a translation by the English one for other languages. Texts
 * with numbers in them are templates with names in braces, filled in after the language is chosen.
 * The labels return plain text, so escaping is left to whoever puts them into markup.
 */
#include "report/ReportLabels.h"

#include "library/TranscriptTime.h"
#include "report/ReportTranslations.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Replaces the names one after another in the order given, so a later name is also replaced inside
// a value inserted earlier. Values with free text should therefore come last.
QString filled(QString text, std::initializer_list<std::pair<QString, QString>> values)
{
    for (const auto& [name, value] : values)
        text.replace(u'{' + name + u'}', value);
    return text;
}

}  // namespace

QString ReportLabels::traditional(const QString& simplified)
{
    // A transliterator is not safe to share between threads: one per thread.
    thread_local std::unique_ptr<icu::Transliterator> transform = [] {
        // This runs once per thread. If the transform cannot be created, the null result is kept,
        // and that thread returns its texts unchanged from then on.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!transform || simplified.isEmpty())
        return simplified;
    // ICU and Qt both hold UTF-16, so the casts need no conversion. Both constructors copy: the
    // transform works on its own text, and the returned string outlives the ICU buffer.
    icu::UnicodeString text(reinterpret_cast<const UChar*>(simplified.utf16()), int32_t(simplified.size()));
    transform->transliterate(text);
    if (text.isEmpty())
        return simplified;
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString ReportLabels::pick(const QString& english, const QString& chinese) const
{
    switch (language) {
    case WriteLanguage::zh:
        return chinese;
    case WriteLanguage::zhHant:
        return traditional(chinese);
    case WriteLanguage::en:
        return english;
    default:
        // The English literal is itself the lookup key. Rewording a label without changing its
        // entry in the translations makes these languages fall back to English.
        return ReportTranslations::translation(language, english).value_or(english);
    }
}

// Unlike pick, this has a single text to work from. For the languages handled by the default case
// it must be the English wording, since that is the key; a text without a translation comes back
// unchanged.
QString ReportLabels::localized(const QString& text) const
{
    switch (language) {
    case WriteLanguage::zh:
    case WriteLanguage::en:
        return text;
    case WriteLanguage::zhHant:
        return traditional(text);
    default:
        return ReportTranslations::translation(language, text).value_or(text);
    }
}

QString ReportLabels::takeaways() const { return pick(u"Key takeaways"_s, u"条精华"_s); }
QString ReportLabels::takeawaysNav() const { return pick(u"Key takeaways"_s, u"精华"_s); }
QString ReportLabels::talk() const { return pick(u"Talk"_s, u"讲解"_s); }
QString ReportLabels::qa() const { return pick(u"Q&A"_s, u"答疑"_s); }
QString ReportLabels::myMarkers() const { return pick(u"My Markers"_s, u"我标记的地方"_s); }
QString ReportLabels::myMarker() const { return pick(u"My marker"_s, u"我的标记"_s); }
QString ReportLabels::toolsHeading() const { return pick(u"Tools and resources mentioned"_s, u"提到的工具和资源"_s); }
QString ReportLabels::toolsNav() const { return pick(u"Tools"_s, u"工具"_s); }
QString ReportLabels::openHeading() const { return pick(u"What the speaker hasn't settled"_s, u"讲者自己也没定论的"_s); }
QString ReportLabels::openLede() const
{
    return pick(u"Things the speaker called untested, a guess, or not worth copying — kept apart from the tried-and-tested."_s,
                u"讲者明说还没实验、只是猜测或不建议照学的地方，单独列出，和验证过的经验分开看。"_s);
}
QString ReportLabels::search() const { return pick(u"Search questions and answers"_s, u"搜索问题或答案"_s); }
QString ReportLabels::allTags() const { return pick(u"All"_s, u"全部"_s); }
QString ReportLabels::expandAll() const { return pick(u"Expand all"_s, u"全部展开"_s); }
QString ReportLabels::collapseAll() const { return pick(u"Collapse all"_s, u"全部收起"_s); }
QString ReportLabels::noMatch() const { return pick(u"No matching question."_s, u"没有匹配的问题。"_s); }
QString ReportLabels::showing() const { return pick(u"Showing"_s, u"显示"_s); }
QString ReportLabels::inOneLine() const { return pick(u"In one line:"_s, u"一句话："_s); }
QString ReportLabels::timelineHint() const
{
    return pick(u"Laid out by real length; click a part to jump to it."_s,
                u"按真实时长排布，每段颜色对应下面同色的一节，点击可跳转。"_s);
}
QString ReportLabels::minutes() const { return pick(u"min"_s, u"分钟"_s); }
QString ReportLabels::playHere() const { return pick(u"Play from here in Orlatch"_s, u"在 Orlatch 里从这里播放"_s); }
QString ReportLabels::result() const { return pick(u"Result"_s, u"结果"_s); }
QString ReportLabels::calculatorHint() const
{
    return pick(u"Drag the sliders; the result multiplies through as above. Defaults are the talk's own example."_s,
                u"拖动滑块，结果按上面的公式连乘实时计算；默认值取自分享里举的例子。"_s);
}
QString ReportLabels::wrapUp() const { return pick(u"Wrap-up"_s, u"总结"_s); }
QString ReportLabels::recap() const { return pick(u"Recap"_s, u"复盘"_s); }
// Ends in a space, and fromTranscript begins with one, so a name set between the two needs no
// spacing of its own. The spaces are part of the translation keys as well.
QString ReportLabels::writtenBy() const { return pick(u"This report was written by "_s, u"本报告由 "_s); }
QString ReportLabels::fromTranscript() const
{
    return pick(u" from the recording’s transcript. "_s, u" 根据录音转写整理生成。"_s);
}
QString ReportLabels::disclaimer() const
{
    return pick(u"A study recap, not a full transcript; AI may get things wrong — the recording is what counts."_s,
                u"本页为学习复盘，不是原文全文；AI 整理难免有出入，内容以录音原话为准。"_s);
}
QString ReportLabels::promo() const
{
    return pick(u"Records the talks and meetings on this computer and turns them into reports like this one."_s,
                u"在这台电脑上录下分享和会议，整理成这样的报告。"_s);
}
QString ReportLabels::tryIt() const { return pick(u"Try it free"_s, u"免费试用"_s); }
QString ReportLabels::sharedNotice() const
{
    return pick(u"A Orlatch user shared this page; it doesn’t speak for Orlatch."_s,
                u"本页由 Orlatch 用户分享，内容不代表 Orlatch 观点。"_s);
}
QString ReportLabels::reportPage() const { return pick(u"Report this page"_s, u"举报此页"_s); }
QString ReportLabels::lengthFact() const { return pick(u"long"_s, u"时长"_s); }
QString ReportLabels::questionsFact() const { return pick(u"questions answered"_s, u"个问答"_s); }
QString ReportLabels::partsFact() const { return pick(u"parts"_s, u"个部分"_s); }

// Here segments holds the titles of the parts, and fewer than two titles leave the parts out of
// the sentence. Non-Chinese pages give only their number, Chinese pages also list them: 12
// questions under three titles read "12 questions in 3 parts" in English. Each branch passes pick
// an empty text for the side it cannot need.
QString ReportLabels::qaIntro(qsizetype count, const QStringList& segments) const
{
    const QString n = QString::number(count);
    const qsizetype s = segments.size();
    if (WriteLanguages::isNonChinese(language)) {
        if (s < 2)
            return filled(pick(u"{n} questions. Search, or filter by tag."_s, QString()), {{u"n"_s, n}});
        return filled(pick(u"{n} questions in {parts} parts, in the order they came up. Search, or filter by tag."_s,
                           QString()),
                      {{u"n"_s, n}, {u"parts"_s, QString::number(s)}});
    }
    const QString parts =
        s < 2 ? QString() : u"，按现场顺序分 "_s + QString::number(s) + u" 段："_s + segments.join(u"、"_s);
    // n is filled before parts, so a segment title that happens to contain {n} stays as it was
    // written.
    return filled(pick(QString(), u"共 {n} 个问题{parts}。重复的问题已合并，可以搜索关键词或按标签筛选。"_s),
                  {{u"n"_s, n}, {u"parts"_s, parts}});
}

QString ReportLabels::length(double seconds) const
{
    if (seconds / 3600 >= 1) {
        // From one hour up the length is rounded to half hours, counted in units of 1800 seconds.
        // 5400 seconds are 3 halves and print as 1.5; 7200 are 4 and print as 2, without a
        // decimal.
        const qint64 halves = Transcript::seconds(std::round(seconds / 1800));
        const QString n = halves % 2 ? QString::asprintf("%.1f", double(halves) / 2) : QString::number(halves / 2);
        return filled(pick(u"about {n} h"_s, u"约 {n} 小时"_s), {{u"n"_s, n}});
    }
    // Below an hour the length is in whole minutes, at least 1, so 10 seconds do not read as 0.
    const qint64 m = std::max<qint64>(Transcript::seconds(std::round(seconds / 60)), 1);
    return filled(pick(u"about {n} min"_s, u"约 {n} 分钟"_s), {{u"n"_s, QString::number(m)}});
}

QString ReportLabels::footnote(const QDateTime& recordedAt) const
{
    // The year is taken in this computer's time zone. A recording made at 23:30 UTC on 31 December
    // counts as the next year on a computer at UTC+8, which moves both years in the note.
    const int year = recordedAt.toLocalTime().date().year();
    return filled(pick(u"Written from the transcript, not a full transcript; misheard words were fixed from context. "
                       u"Times point into the recording; \"last year\" means {last} and \"this year\" {this}."_s,
                       u"本页根据转写稿整理，不是原文全文，转写里的错字已按上下文改正。文中的时间点对应录音位置；"
                       u"「去年」指 {last} 年，「今年」指 {this} 年。"_s),
                  {{u"last"_s, QString::number(year - 1)}, {u"this"_s, QString::number(year)}});
}

// The Chinese label doubles as the stored key, so these four must match the kinds exactly. Any
// other kind is returned untranslated in every language.
QString ReportLabels::markKind(const QString& kind) const
{
    static const std::pair<QString, QString> known[] = {
        {u"重点"_s, u"Key Point"_s}, {u"金句"_s, u"Quote"_s}, {u"待查"_s, u"Follow Up"_s}, {u"疑问"_s, u"Question"_s}};
    for (const auto& [chinese, english] : known)
        if (kind == chinese)
            return pick(english, chinese);
    return kind;
}

QString ReportLabels::number(qint64 n) const
{
    if (WriteLanguages::isNonChinese(language))
        return QString::number(n);
    static const QString digits = u"一二三四五六七八九"_s;
    if (n >= 1 && n <= 9)
        return digits.mid(n - 1, 1);
    if (n == 10)
        return u"十"_s;
    // Eleven to nineteen are the character for ten followed by the unit: 12 takes the digit at
    // position 1 and gives 十二. Ten stands alone above because it has no unit. Numbers from 20 up,
    // and those below 1, are printed in Arabic digits.
    if (n >= 11 && n <= 19)
        return u"十"_s + digits.mid(n - 11, 1);
    return QString::number(n);
}
