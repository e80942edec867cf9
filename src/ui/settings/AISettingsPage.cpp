/*
 * Keeps the profile list and the editor in step with the stored profiles and the profile picked on
 * the page. Picking or adding goes through leave(), which holds the change back until the open
 * form has nothing unsaved. The change then records the id in the pane, and follow() works out the
 * list and the editor from the store and that id. Changes of the store run follow() as well, so it
 * also has to handle an open profile that is gone.
 */
#include "ui/settings/AISettingsPage.h"

#include "ai/ProviderStore.h"
#include "ui/settings/AIToolsSection.h"
#include "ui/settings/LocalAISection.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/ProviderList.h"
#include "ui/settings/SearchModelSection.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/UnsavedQuestion.h"

using namespace Qt::StringLiterals;

AISettingsPage::AISettingsPage(SettingsPane& pane)
    : QObject(&pane),
      pane_(pane),
      store_(*pane.services().providers),
      tools_(new AIToolsSection(pane.services(), this)),
      localAI_(new LocalAISection(pane.services(), this)),
      searchModel_(new SearchModelSection(pane.services(), this)),
      profiles_(new ProviderList(this)),
      unsaved_(new UnsavedQuestion(this))
{
    connect(&store_, &ProviderStore::changed, this, &AISettingsPage::follow);
    follow();
}

AISettingsPage::~AISettingsPage() = default;

QObject* AISettingsPage::toolsObject() { return tools_; }
QObject* AISettingsPage::localAIObject() { return localAI_; }
QObject* AISettingsPage::searchModelObject() { return searchModel_; }
QObject* AISettingsPage::profilesObject() { return profiles_; }
QObject* AISettingsPage::editorObject() const { return editor_; }
ProfileEditor* AISettingsPage::editor() const { return editor_; }
QObject* AISettingsPage::unsavedObject() const { return unsaved_; }

void AISettingsPage::leave(std::function<void()> leave) { unsaved_->ask(editor_, std::move(leave)); }

bool AISettingsPage::hasProfiles() const { return !store_.profiles().isEmpty(); }

QStringList AISettingsPage::presets() const
{
    QStringList names;
    for (const ProviderProfile& p : ProviderProfile::presets())
        names.append(p.name);
    return names;
}

std::optional<QUuid> AISettingsPage::openProfileID() const
{
    // The picked id is returned even if its profile is no longer stored; follow() looks it up
    // before making an editor.
    if (pane_.editing())
        return pane_.editing();
    if (const auto active = store_.active())
        return active->id;
    return std::nullopt;
}

void AISettingsPage::openProfile(const QString& id)
{
    const QUuid uuid = QUuid::fromString(id);
    // Text that is no id parses to a null one. The profile already in the editor returns here too,
    // before any question about unsaved input.
    if (uuid.isNull() || (editor_ && editor_->id() == uuid))
        return;
    leave([this, uuid] {
        // The store does not change here, so follow() has to be called by hand.
        pane_.setEditing(uuid);
        follow();
    });
}

void AISettingsPage::addProfile(int preset)
{
    const auto& presets = ProviderProfile::presets();
    if (preset < 0 || preset > presets.size())
        return;
    // With 5 presets, 4 copies the last one, 5 gives the custom profile and 6 was turned away
    // above.
    ProviderProfile copy = preset < presets.size() ? presets[preset] : ProviderProfile::custom();
    copy.id = QUuid::createUuid();
    leave([this, copy] {
        notice_.clear();
        // The id is set before the profile is stored: follow() runs on the store's change and
        // would otherwise still open the previous profile.
        pane_.setEditing(copy.id);
        store_.setProfiles(store_.profiles() + QList{copy});  // follow() opens it
    });
}

void AISettingsPage::dismissNotice()
{
    if (notice_.isEmpty())
        return;
    notice_.clear();
    emit changed();
}

void AISettingsPage::follow()
{
    const auto active = store_.active();
    const auto open = openProfileID();
    profiles_->update(store_.profiles(), active ? std::optional(active->id) : std::nullopt, open);

    // The editor is the open profile's, made anew when another one opens.
    std::optional<QUuid> editable;
    // Stays empty for the local AI's profile and for an id no longer stored; then there is no
    // editor.
    for (const ProviderProfile& p : store_.profiles())
        if (open && p.id == *open && !p.isLocalAI())
            editable = p.id;
    // An empty optional differs from every id, so this also closes the editor when nothing is
    // editable. The pointer is cleared by hand because deleteLater() leaves the object alive for
    // now, and the check below would take it for the new editor.
    if (editor_ && editable != editor_->id()) {
        editor_->deleteLater();
        editor_ = nullptr;
        emit editorChanged();
    }
    if (editable && !editor_)
        makeEditor(*editable);
    emit changed();
}

void AISettingsPage::makeEditor(const QUuid& id)
{
    editor_ = new ProfileEditor(store_, id, this);
    editor_->setTestLimits(pane_.services().testLimits);
    editor_->setTestTimeLimit(pane_.services().testTimeLimit);
    editor_->setOpenUrl(pane_.services().openUrl);
    // The notice is kept by the page, since follow() discards the form once its profile has left
    // the store.
    connect(editor_, &ProfileEditor::removed, this, [this](const QString& notice) {
        notice_ = notice;
        emit changed();
    });
    emit editorChanged();
}
