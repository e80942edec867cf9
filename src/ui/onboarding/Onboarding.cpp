/*
 * Drives a three-step guide in which setStep moves between steps and makes the permission list for
 * the middle one, while the AI connection is worked out apart from the steps. Changes in the
 * provider store, in the local model's state and a saved editor form lead to evaluate, which
 * starts readConnection; that coroutine compares its finding with connected_ and signals a
 * difference. Ending the guide, opening the settings and adding a profile hand their work as a
 * callback to the unsaved question. The alive_ token and the evaluation_ counter keep a late key
 * reading from touching a guide that is gone or has a newer reading under way.
 */
#include "ui/onboarding/Onboarding.h"

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/ProviderProfile.h"
#include "ai/ProviderStore.h"
#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "base/ShownNames.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/UnsavedQuestion.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString resumeKey = u"onboardResume"_s;
const QString stepKey = u"onboardStep"_s;

}  // namespace

Onboarding::Onboarding(AppModel& model, SettingsServices services, PermissionServices permissions, QObject* parent)
    : QObject(parent),
      model_(model),
      services_(std::move(services)),
      permissionServices_(std::move(permissions)),
      unsaved_(new UnsavedQuestion(this))
{
    // Without this the permission list would fall back to the standard settings, and its language
    // and resume step could land in another store than the one resumeStep reads.
    if (!permissionServices_.settings)
        permissionServices_.settings = services_.settings;
    step_ = resumeStep(*services_.settings);
    connect(&model_, &AppModel::hotKeysChanged, this, &Onboarding::markKeyChanged);
    if (services_.providers)
        connect(services_.providers, &ProviderStore::changed, this, &Onboarding::evaluate);
    if (services_.chatModel)
        connect(services_.chatModel, &LocalAIModel::stateChanged, this, &Onboarding::evaluate);
    // Needed although step_ is already set: a guide resumed at step 1 gets its permission list
    // here.
    setStep(step_);
    evaluate();
}

Onboarding::~Onboarding() { alive_.reset(); }

int Onboarding::resumeStep(Settings& settings)
{
    // PermissionList::relaunch stores 1 here, which reopens the guide at the permission step.
    // Removing the key makes that hold for one opening. With no resume pending and 7 stored under
    // the step key, the result is 2.
    qint64 step = settings.integerValue(resumeKey, 0);
    settings.remove(resumeKey);
    if (step <= 0)
        step = settings.integerValue(stepKey, 0);
    return int(std::clamp<qint64>(step, 0, 2));
}

bool Onboarding::usable(const ProviderProfile& profile, const QString& key, bool localModelReady)
{
    // The built-in local profile needs no key: its model on disk is its way in.
    if (profile.isLocalAI())
        return localModelReady;
    // A service on this computer may run without a key, so a model name is enough for it;
    // elsewhere an empty key counts as not connected.
    const bool local = profile.baseURL.contains(u"localhost"_s) || profile.baseURL.contains(u"127.0.0.1"_s);
    return !profile.model.isEmpty() && (!key.isEmpty() || local);
}

QString Onboarding::stepText() const { return tr("第 %1 步，共 3 步").arg(step_ + 1); }

QString Onboarding::markTitle() const
{
    return tr("听到重点按 %1").arg(model_.hotKey(AppModel::HotKeyRole::mark).displayText());
}

QString Onboarding::connectedText() const
{
    return connected_ ? tr("已接好：%1 · %2").arg(ShownNames::inLine(connected_->name), ShownNames::inLine(connected_->model)) : QString();
}

QStringList Onboarding::presets() const
{
    QStringList names;
    for (const ProviderProfile& p : ProviderProfile::presets())
        names.append(p.name);
    names.append(tr("自定义…"));
    return names;
}

QObject* Onboarding::editorObject() const { return editor_.data(); }
QObject* Onboarding::unsavedObject() const { return unsaved_; }

void Onboarding::setStep(int step)
{
    step_ = std::clamp(step, 0, 2);
    // The list exists while its step is shown, and reads the system afresh each time.
    if (step_ == 1 && !permissions_)
        permissions_ = new PermissionList(permissionServices_, false, this);
    else if (step_ != 1 && permissions_)
        permissions_->deleteLater();
    // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared by
    // hand before stepChanged makes readers fetch it again.
    if (step_ != 1)
        permissions_ = nullptr;
    emit stepChanged();
}

void Onboarding::next()
{
    if (step_ >= 2) {
        finish();
        return;
    }
    setStep(step_ + 1);
}

void Onboarding::back()
{
    if (step_ > 0)
        setStep(step_ - 1);
}

void Onboarding::finish()
{
    if (!finished_)
        unsaved_->ask(editor_, [this] { end(); });
}

void Onboarding::end()
{
    if (finished_)
        return;
    // Set before the signal, so a handler that gets back here, or a second pending question,
    // cannot emit done twice.
    finished_ = true;
    emit done();
}

void Onboarding::openAISettings()
{
    if (finished_)
        return;
    unsaved_->ask(editor_, [this] {
        // Stored before the route changes, so the settings find their page when they open.
        services_.settings->set(SettingsPane::pageKey, u"ai"_s);
        end();
        model_.setRoute(Route::settings());
    });
}

void Onboarding::addProfile(int preset)
{
    const auto& all = ProviderProfile::presets();
    // An index equal to the list's size is the custom entry that presets() appends: with four
    // presets, 4 makes a custom profile and 5 is refused.
    if (preset < 0 || preset > all.size() || !services_.providers)
        return;
    ProviderProfile copy = preset < all.size() ? all[preset] : ProviderProfile::custom();
    // Keys are looked up by profile id, so a preset added twice needs two ids to keep its copies
    // apart.
    copy.id = QUuid::createUuid();
    unsaved_->ask(editor_, [this, copy] {
        // The profile enters the store first, because the editor is opened on the store with just
        // the id.
        services_.providers->setProfiles(services_.providers->profiles() + QList{copy});
        if (editor_)
            editor_->deleteLater();
        editor_ = new ProfileEditor(*services_.providers, copy.id, this);
        editor_->setTestLimits(services_.testLimits);
        editor_->setTestTimeLimit(services_.testTimeLimit);
        editor_->setOpenUrl(services_.openUrl);
        connect(editor_, &ProfileEditor::saved, this, &Onboarding::evaluate);
        emit editorChanged();
    });
}

void Onboarding::evaluate() { readConnection(); }

QCoro::Task<> Onboarding::readConnection()
{
    // Numbers this reading. If evaluate runs again while the key is being fetched, the older
    // reading sees a higher number and leaves the result to the newer one.
    const quint64 mine = ++evaluation_;
    const std::weak_ptr<bool> alive = alive_;
    const std::optional<ProviderProfile> active = services_.providers ? services_.providers->active() : std::nullopt;
    std::optional<Connected> found;
    if (active) {
        QString key;
        if (!active->isLocalAI()) {
            auto reading = services_.providers->keys().apiKeyAsync(active->id);
            key = co_await std::move(reading);
            // The token is tested first, since evaluation_ is a member and may be read only while
            // the guide exists.
            if (!alive.lock() || mine != evaluation_)
                co_return;
        }
        const bool localReady = services_.chatModel && services_.chatModel->isReady();
        if (usable(*active, key, localReady))
            found = Connected{active->name, active->model};
    }
    // Both sides are dereferenced only when both hold a value. Store changes that leave name and
    // model alone send no signal.
    const bool changedNow = found.has_value() != connected_.has_value()
                            || (found && (found->name != connected_->name || found->model != connected_->model));
    connected_ = found;
    if (changedNow)
        emit connectionChanged();
}
