/*
 * Turns the model's import queue into values a view can bind to, and turns a press on a card back
 * into a model call. Nothing is cached: each read goes to model_.imports() again, and changed()
 * tells the view when to read. cards() flattens the Card made by card() into a map, whose id
 * string is what press() later takes to find the import.
 */
#include "ui/record/ProcessingCards.h"

#include "app/model/AppModel.h"
#include "ai/ProviderStore.h"
#include "exchange/ImportQueue.h"
#include "services/RecordingPrefs.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

ProcessingCards::ProcessingCards(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    connect(&model_, &AppModel::importsChanged, this, &ProcessingCards::changed);
    // A card's footer depends on summarizes(), so of the settings only this one asks for a redraw.
    connect(&model_, &AppModel::settingChanged, this, [this](const QString& key) {
        if (key == RecordingPrefs::Keys::autoSummarize)
            emit changed();
    });
}

// Failed imports count here too, so the cards can be shown while countText() is empty.
bool ProcessingCards::shown() const { return !model_.imports().items.empty(); }

int ProcessingCards::activeCount() const { return int(model_.imports().active().size()); }

QString ProcessingCards::countText() const
{
    const int n = activeCount();
    return n == 0 ? QString() : tr("%n 项", nullptr, int(n));
}

bool ProcessingCards::summarizes() const
{
    return model_.providers().active().has_value() && RecordingPrefs::autoSummarize();
}

ProcessingCards::Card ProcessingCards::card(const ImportItem& item) const
{
    Card c;
    c.id = item.id.toString(QUuid::WithoutBraces);
    c.isLink = item.isLink();
    c.sourceLabel = item.sourceLabel();
    c.name = item.name;
    c.status = item.statusText();
    c.statusStyle = item.isFailed() ? u"failed"_s : item.isQueued() ? u"queued"_s : u"active"_s;
    if (item.isFailed()) {
        c.bar = u"none"_s;
        c.message = item.stage.message;
    } else if (item.isQueued()) {
        c.bar = u"track"_s;
    } else if (const auto fraction = item.progress()) {
        c.bar = u"fill"_s;
        // A fraction of 1.2 is drawn as 1.0 and -0.1 as 0.0; an import that reports none pulses
        // below and keeps 0.
        c.fraction = std::clamp(*fraction, 0.0, 1.0);
    } else {
        c.bar = u"pulse"_s;
    }
    if (item.isQueued()) {
        const int ahead = model_.imports().ahead(item.id);
        c.footer = ahead > 0 ? tr("前面还有 %n 项", nullptr, int(ahead)) : QString();
    } else {
        c.footer = item.nextStepText(summarizes()).value_or(QString());
    }
    c.button = item.isFailed() ? tr("关掉") : tr("取消");
    return c;
}

QVariantList ProcessingCards::cards() const
{
    QVariantList out;
    for (const ImportItem& item : model_.imports().items) {
        const Card c = card(item);
        out.append(QVariantMap{{u"id"_s, c.id},           {u"isLink"_s, c.isLink},   {u"sourceLabel"_s, c.sourceLabel},
                               {u"name"_s, c.name},       {u"status"_s, c.status},   {u"statusStyle"_s, c.statusStyle},
                               {u"bar"_s, c.bar},         {u"fraction"_s, c.fraction}, {u"message"_s, c.message},
                               {u"footer"_s, c.footer},   {u"button"_s, c.button}});
    }
    return out;
}

void ProcessingCards::press(const QString& id)
{
    // QUuid also parses the form without braces that card() wrote. An import that has left the
    // queue since the card was drawn is not found, and the press does nothing.
    const QUuid uuid(id);
    const auto item = model_.imports().item(uuid);
    if (!item)
        return;
    // Decided from the stage at the moment of the press.
    if (item->isFailed())
        model_.dismissImport(uuid);
    else
        model_.cancelImport(uuid);
}
