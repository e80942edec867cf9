/*
 * Turns the state of a LocalAIModel into the texts and numbers the card shows, and passes the
 * card's two actions back to the model. A stateChanged from the model runs follow(), which
 * refreshes the cached partial size and emits changed(), the one signal shared by the properties
 * that can vary. The model is not owned here: the QPointer goes null when it is destroyed, and the
 * getters that read it then answer empty or zero.
 */
#include "ui/ask/SearchModelCard.h"

#include "ai/LocalAIError.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "base/DiskSpace.h"

using namespace Qt::StringLiterals;

using Kind = LocalAIModel::State::Kind;

SearchModelCard::SearchModelCard(LocalAIModel& model, QObject* parent)
    : QObject(parent), model_(&model), serverFound_(LocalAIServer::executable().has_value())
{
    connect(&model, &LocalAIModel::stateChanged, this, &SearchModelCard::follow);
    // stateChanged tells only of later changes, so the first partial size has to be read by hand;
    // without it a file left half fetched would be offered as a new download.
    follow();
}

void SearchModelCard::follow()
{
    // The partial file is only ever written while downloading, when the prompt is not shown.
    if (model_ && model_->state().kind != Kind::downloading)
        partial_ = model_->partialBytes();
    // Sent while downloading too, when partial_ stays as it was: fraction() and progressText()
    // read the model directly and have no other signal.
    emit changed();
}

void SearchModelCard::setServerFound(bool found)
{
    if (found == serverFound_)
        return;
    serverFound_ = found;
    emit changed();
}

QString SearchModelCard::face() const
{
    if (!model_)
        return {};
    switch (model_->state().kind) {
    case Kind::absent:
    case Kind::failed: return u"prompt"_s;
    case Kind::downloading: return u"progress"_s;
    case Kind::verifying: return u"checking"_s;
    case Kind::ready: return {};
    }
    return {};
}

QString SearchModelCard::title() const { return tr("让查找更准：下载查找模型（约 640 MB）"); }

QString SearchModelCard::description() const
{
    return tr("按意思找原话：换个说法问、用中文问英文录音也能找到。在这台电脑上运行，录音内容不会发出去。"
              "不下载也能用，只按字词找。");
}

QString SearchModelCard::failure() const
{
    if (!model_)
        return {};
    // The missing server is checked before the model's own error, so a failed download with no
    // server shows the server text.
    const bool offered = model_->state().kind == Kind::failed || model_->state().kind == Kind::absent;
    // Nothing could run the model once it is here: said before 640 MB are fetched for nothing.
    if (offered && !serverFound_)
        return LocalAIError::of(LocalAIError::Kind::serverMissing).userText();
    if (model_->state().kind == Kind::failed)
        return model_->state().text;
    // Known before any try (no source, no digest to check against): said at once.
    return model_->state().kind == Kind::absent ? model_->unavailableText() : QString();
}

QString SearchModelCard::buttonText() const { return partial_ < 1 ? tr("下载") : tr("继续下载"); }

double SearchModelCard::fraction() const
{
    return model_ && model_->state().kind == Kind::downloading ? model_->state().fraction : 0;
}

QString SearchModelCard::progressText() const
{
    if (!model_)
        return {};
    return tr("%1 / %2").arg(DiskSpace::sizeText(model_->state().bytes), DiskSpace::sizeText(model_->spec().fileBytes));
}

void SearchModelCard::download()
{
    // The same condition as canDownload(), so a call made past a disabled button does nothing.
    if (model_ && serverFound_)
        model_->download();
}

void SearchModelCard::pause()
{
    if (model_)
        model_->cancel();
}
