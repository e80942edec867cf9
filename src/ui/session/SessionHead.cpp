/*
 * Keeps the text at the top of a recording's page in step with the stored recording and carries
 * the user's edits back to the model. Values come in through refresh(), for the series and meta
 * line, and through followTitle(), for the title field; they go out through submitTitle() and the
 * series calls. The setters announce a value only when it differs, so a field bound both ways
 * settles instead of looping.
 */
#include "ui/session/SessionHead.h"

#include "app/model/AppModel.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "ui/session/SessionPane.h"
#include "base/RowListModel.h"

using namespace Qt::StringLiterals;

SessionHead::SessionHead(SessionPane& page)
    : QObject(&page), page_(page), metaLine_(new RowListModel({"symbol", "text", "key"}, this))
{
}

QVariant SessionHead::series() const { return series_; }

void SessionHead::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged();
}

void SessionHead::setEditingTitle(bool editing)
{
    if (editing == editingTitle_)
        return;
    // Leaving the field stores nothing, and what was typed stays until the stored title changes.
    editingTitle_ = editing;
    emit editingTitleChanged();
}

void SessionHead::setTitleError(const QString& text)
{
    if (text == titleError_)
        return;
    titleError_ = text;
    emit titleErrorChanged();
}

bool SessionHead::submitTitle()
{
    // The model answers with a reason when it refuses and with nothing when it accepts; the empty
    // text then clears an earlier refusal.
    const std::optional<QString> refused = page_.model().rename(page_.id(), title_);
    setTitleError(refused.value_or(QString()));
    if (refused)
        return false;
    // Stored: the field shows it as stored (trimmed). An empty or unchanged title stays as typed.
    if (page_.meta().title == title_.trimmed())
        setTitle(page_.meta().title);
    return true;
}

QVariantMap SessionHead::seriesMenu() const
{
    // The hook is optional: without it the menu is an empty map.
    return page_.hooks().seriesMenu ? page_.hooks().seriesMenu(page_.meta()) : QVariantMap{};
}

void SessionHead::chooseSeries(const QString& name) { page_.model().setSeries(name, page_.id()); }

void SessionHead::newSeries()
{
    if (page_.hooks().newSeries)
        page_.hooks().newSeries(page_.id());
}

void SessionHead::removeFromSeries() { page_.model().setSeries(std::nullopt, page_.id()); }

// Both formats name their locale, so weekday and month follow the interface language and not the
// system's: Wednesday, March 5 at 10:00 gives "Wed, Mar 5, 10:00 AM" or "3月5日 周三 10:00".
QString SessionHead::dateText(const QDateTime& date, bool english)
{
    const QDateTime local = date.toLocalTime();
    if (english)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, u"ddd, MMM d, h:mm AP"_s);
    return QLocale(QLocale::Chinese, QLocale::China).toString(local, u"M月d日 ddd HH:mm"_s);
}

void SessionHead::followTitle()
{
    setTitleError({});
    if (!editingTitle_)
        setTitle(page_.meta().title);
}

void SessionHead::refresh()
{
    const SessionMeta& meta = page_.meta();
    // A recording in no series gives an invalid QVariant, which QML sees as undefined, so it stays
    // distinct from a series with an empty name.
    const QVariant series = meta.series ? QVariant(*meta.series) : QVariant();
    if (series != series_) {
        series_ = series;
        emit seriesChanged();
    }
    const bool english = L10n::isEnglish();
    AppModel& model = page_.model();
    std::vector<QVariantMap> items{
        {{u"key"_s, u"date"_s}, {u"symbol"_s, u"calendar"_s}, {u"text"_s, dateText(meta.createdAt, english)}},
        {{u"key"_s, u"duration"_s}, {u"symbol"_s, u"clock"_s},
         {u"text"_s, Transcript::durationText(meta.duration, english)}},
        {{u"key"_s, u"kind"_s},
         {u"symbol"_s, meta.kind == RecordingKind::inPerson ? u"mic"_s : u"globe"_s},
         {u"text"_s, RecordingKinds::label(meta.kind)}},
    };
    // A count of zero adds no entry, so the line has three to five items.
    if (const size_t slides = model.slides(meta.id).size())
        items.push_back({{u"key"_s, u"slides"_s}, {u"symbol"_s, u"photo"_s},
                         {u"text"_s, tr("%n 张幻灯片", nullptr, int(slides))}});
    if (const size_t marks = model.store().marks(meta.id).size())
        items.push_back({{u"key"_s, u"marks"_s}, {u"symbol"_s, u"flag"_s},
                         {u"text"_s, tr("%n 个标记", nullptr, int(marks))}});
    metaLine_->setRows(std::move(items));
}
