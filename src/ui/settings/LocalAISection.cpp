/*
 * Adapts the general model section to the chat model that runs on this computer. The base class is
 * given the model and the services; this class adds the texts, the memory warning and the link to
 * the provider store, which decides whether the model is in use.
 */
#include "ui/settings/LocalAISection.h"

#include "ai/LocalAIPlan.h"
#include "ai/ProviderStore.h"
#include "ui/settings/SettingsServices.h"

// Both pointers are dereferenced here, so the services must carry a chat model and a provider
// store that outlive the section.
LocalAISection::LocalAISection(const SettingsServices& services, QObject* parent)
    : ModelSection(*services.chatModel, services, parent), store_(*services.providers)
{
    // Zero stands for an unknown memory size, and note() then gives no warning.
    memory_ = services.physicalMemory ? services.physicalMemory() : 0;
    // Being in use depends on the store's active provider, so a change there counts as a change of
    // this section.
    connect(&store_, &ProviderStore::changed, this, &ModelSection::changed);
}

QString LocalAISection::title() const { return tr("本机 AI"); }

QString LocalAISection::footer() const
{
    return tr("在这台电脑上运行的小模型（%1），不用 API Key、不花钱、断网也能用，录音内容不会离开这台电脑。"
              "写总结、网页报告和问答都行；比大模型慢一些，细节和数字也不如大模型准，不做转写校对。"
              "下载约 2.7 GB，用的时候占用约 3 GB 内存，空闲 5 分钟自动释放；录音时会先暂停，录完再继续。")
        .arg(LocalAIPlan::modelName);
}

QString LocalAISection::deleteTitle() const { return tr("删除本机 AI 的模型？"); }
QString LocalAISection::deleteMessage() const { return tr("会腾出约 2.7 GB 空间。以后想用再下载。"); }
QString LocalAISection::downloadLabel() const { return tr("下载（约 2.7 GB）"); }

QString LocalAISection::memoryWarning()
{
    return tr("这台电脑的内存是 8 GB 或更少：本机 AI 可以用，但会比较慢，写总结时其他程序也可能变卡。");
}

QString LocalAISection::note() const
{
    QStringList notes;
    if (memory_ > 0 && LocalAIPlan::isLowMemory(memory_))
        notes.append(memoryWarning());
    if (const QString missing = ModelSection::note(); !missing.isEmpty())
        notes.append(missing);
    // The memory warning comes first and the base section's note on a line below it; with neither,
    // the result is empty.
    return notes.join(u'\n');
}

bool LocalAISection::isInUse() const
{
    // There may be no active provider at all, which counts as not in use.
    const auto active = store_.active();
    return active && active->isLocalAI();
}

void LocalAISection::activate() { store_.addLocalAI(true); }
