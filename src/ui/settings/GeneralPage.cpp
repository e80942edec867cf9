/*
 * Puts together the parts of the general page and hands them to the interface as plain QObject
 * pointers. The constructor creates each part once with the page as parent, so Qt deletes them
 * with it. Open at login is not stored here: reads, writes and the change signal all go through
 * the pane.
 */
#include "ui/settings/GeneralPage.h"

#include "ui/onboarding/PermissionList.h"
#include "ui/settings/GnomeKeysSection.h"
#include "ui/settings/LanguagePicker.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/ShortcutRecorder.h"

GeneralPage::GeneralPage(SettingsPane& pane)
    : QObject(&pane), pane_(pane), language_(new LanguagePicker(pane.services().relaunch, this))
{
    // The model is dereferenced unchecked, so the pane's services must carry one before this page
    // is built.
    AppModel& model = *pane.services().model;
    // The role's number is the array index, and the key getters below rely on 0, 1 and 2.
    for (const auto role : AppModel::hotKeyRoles)
        keys_[size_t(role)] = new ShortcutRecorder(model, role, this);
    // A copy, so the settings filled in below stay out of the pane's own services.
    PermissionServices permissions = pane.services().permissions;
    if (!permissions.settings)
        permissions.settings = pane.services().settings;
    permissions_ = new PermissionList(std::move(permissions), true, this);
    gnomeKeys_ = new GnomeKeysSection(model, GnomeKeysSection::offeredHere(model), this);
    connect(&pane_, &SettingsPane::launchAtLoginChanged, this, &GeneralPage::launchAtLoginChanged);
}

GeneralPage::~GeneralPage() = default;

bool GeneralPage::launchAtLogin() const { return pane_.launchAtLogin(); }

void GeneralPage::setLaunchAtLogin(bool on) { pane_.setLaunchAtLogin(on); }

// An out-of-range role gets the nearest recorder: -1 gives keys_[0] and 7 gives keys_[2].
ShortcutRecorder& GeneralPage::recorder(int role) { return *keys_[std::clamp(role, 0, 2)]; }

QObject* GeneralPage::languageObject() { return language_; }
QObject* GeneralPage::recordKeyObject() { return keys_[0]; }
QObject* GeneralPage::markKeyObject() { return keys_[1]; }
QObject* GeneralPage::pauseKeyObject() { return keys_[2]; }
QObject* GeneralPage::permissionsObject() { return permissions_; }
QObject* GeneralPage::gnomeKeysObject() { return gnomeKeys_; }
