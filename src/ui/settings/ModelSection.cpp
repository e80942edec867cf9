/*
 * Turns the state of one downloadable model into the text, tone, progress and single action that a
 * settings row shows, and passes the user's click back to the model. The getters read model_
 * afresh; the object itself keeps only whether a server was found and whether the delete question
 * is open. action() picks one word from the state, and the label, the kind, the enabled flag, the
 * spoken name and act() all derive from that word, so a new action has to be added in each of
 * them. The model's stateChanged is relayed as changed, which makes bound properties read again.
 */
#include "ui/settings/ModelSection.h"

#include "ai/LocalAIError.h"
#include "ai/LocalAIModel.h"
#include "base/DiskSpace.h"
#include "ui/settings/SettingsServices.h"

using namespace Qt::StringLiterals;
using StateKind = LocalAIModel::State::Kind;

ModelSection::ModelSection(LocalAIModel& model, const SettingsServices& services, QObject* parent)
    : QObject(parent), model_(model)
{
    // With no probe supplied, the server counts as found and downloads stay enabled. The probe is
    // asked once, here, not at each read.
    serverFound_ = !services.localServerFound || services.localServerFound();
    connect(&model_, &LocalAIModel::stateChanged, this, &ModelSection::changed);
}

bool ModelSection::hasPartial() const { return model_.partialBytes() >= 1; }

QString ModelSection::status() const
{
    const auto& state = model_.state();
    switch (state.kind) {
    case StateKind::absent:
        if (!model_.unavailableText().isEmpty())
            return model_.unavailableText();
        return hasPartial() ? tr("已下载 %1，可以继续").arg(DiskSpace::sizeText(model_.partialBytes())) : tr("未下载");
    case StateKind::downloading:
        return tr("%1 / %2").arg(DiskSpace::sizeText(state.bytes), DiskSpace::sizeText(model_.spec().fileBytes));
    case StateKind::verifying: return tr("正在检查文件…");
    case StateKind::ready: return isInUse() ? tr("已下载 · 使用中") : tr("已下载");
    case StateKind::failed: return state.text;
    }
    return {};
}

QString ModelSection::statusTone() const
{
    switch (model_.state().kind) {
    case StateKind::ready: return u"brand"_s;
    case StateKind::failed: return u"danger"_s;
    default: return u"secondary"_s;
    }
}

bool ModelSection::downloading() const { return model_.state().kind == StateKind::downloading; }
double ModelSection::fraction() const { return downloading() ? model_.state().fraction : 0; }
bool ModelSection::verifying() const { return model_.state().kind == StateKind::verifying; }

QString ModelSection::action() const
{
    switch (model_.state().kind) {
    case StateKind::absent:
        if (!model_.unavailableText().isEmpty())
            return {};
        // With 0 partial bytes this offers "download", from 1 byte on "resume"; act() starts both
        // through the same download() call.
        return hasPartial() ? u"resume"_s : u"download"_s;
    case StateKind::downloading: return u"pause"_s;
    case StateKind::verifying: return {};
    // Under the base class's canActivate(), which returns false, a ready model has no action, so
    // its label and spoken name are empty too.
    case StateKind::ready: return canActivate() && !isInUse() ? u"activate"_s : QString();
    case StateKind::failed:
        if (retriesAfterFailure())
            return u"retry"_s;
        return hasPartial() ? u"resume"_s : u"download"_s;
    }
    return {};
}

QString ModelSection::actionLabel() const
{
    const QString a = action();
    if (a == u"download")
        return downloadLabel();
    if (a == u"resume")
        return tr("继续下载");
    if (a == u"pause")
        return tr("暂停");
    if (a == u"retry")
        return tr("重新下载");
    if (a == u"activate")
        return tr("设为使用中");
    return {};
}

QString ModelSection::actionKind() const { return action() == u"pause" ? u"secondary"_s : u"primary"_s; }

bool ModelSection::actionEnabled() const
{
    const QString a = action();
    // Only the words that start a download depend on the server; pausing and activating stay
    // possible without it.
    return serverFound_ || !(a == u"download"_s || a == u"resume"_s || a == u"retry"_s);
}

QString ModelSection::actionName() const
{
    const QString label = actionLabel();
    return label.isEmpty() ? QString() : tr("%1：%2").arg(title(), label);
}

bool ModelSection::deletable() const { return model_.state().kind == StateKind::ready; }

QString ModelSection::note() const
{
    if (!serverFound_)
        return LocalAIError::of(LocalAIError::Kind::serverMissing).userText();
    return {};
}

void ModelSection::act()
{
    const QString a = action();
    if (!actionEnabled())
        return;
    if (a == u"download" || a == u"resume" || a == u"retry")
        model_.download();
    else if (a == u"pause")
        model_.cancel();
    else if (a == u"activate")
        activate();
}

void ModelSection::askDelete()
{
    if (!deletable() || confirmDelete_)
        return;
    confirmDelete_ = true;
    emit changed();
}

void ModelSection::answerDelete(bool confirmed)
{
    if (!confirmDelete_)
        return;
    // Cleared before the model is touched, so a stateChanged raised during deleteModel() already
    // finds the question closed.
    confirmDelete_ = false;
    if (confirmed)
        model_.deleteModel();
    emit changed();
}
