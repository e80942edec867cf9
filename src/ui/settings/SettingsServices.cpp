#include "ui/settings/SettingsServices.h"

#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "aitools/AIConnect.h"
#include "base/Settings.h"
#include "platform/system/MachineInfo.h"
#include "ui/kit/Links.h"

SettingsServices SettingsServices::standard()
{
    SettingsServices s;
    s.settings = &Settings::standard();
    s.providers = &ProviderStore::shared();
    s.chatModel = &LocalAIModel::chat();
    s.searchModel = &LocalAIModel::search();
    s.tools = &AIConnect::shared();
    s.physicalMemory = [] { return MachineInfo::physicalMemoryBytes(); };
    s.localServerFound = [] { return LocalAIServer::executable().has_value(); };
    s.openUrl = [](const QUrl& url) { Links::instance()->open(url.toString()); };
    s.copyText = [](const QString& text) { AIConnect::copyToPasteboard(text); };
    return s;
}
