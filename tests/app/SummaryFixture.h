#pragma once

// The central model with a language-model service on 127.0.0.1 (both dialects),
// the connected profile in a private settings store and key file, and the
// desktop's notification service on a private session bus.

#include "ModelFixture.h"

#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/notifications/NotificationServer.h"
#include "services/Notifier.h"
#include "support/ModelPeer.h"
#include "support/ModelRequests.h"

#include <QRegularExpression>
#include <QtCore/qtestsupport_core.h>

#include <memory>

namespace SummaryScript {

// The requests told apart, and blocks proofread, as in the summary tests.
using ::corrected;
using ::isBlock;
using ::isTermPass;
using ::partOf;

inline bool isSummary(const ModelExchange& e) { return !isTermPass(e) && !isBlock(e) && partOf(e) == 0; }

// What the model writes: a title, a section whose bullets all carry one time, and a misheard name.
inline const QString summary = QStringLiteral(
    "# 讲座笔记整理的方法\n\n## 一句话总结\n笔记要分三层，欧拉奇帮你记下时间点。\n\n## 章节速览\n"
    "- [00:00:00] **开场**：介绍主题\n- [00:00:00] **方法**：三层结构\n- [00:00:00] **提问**：集中提问\n\n"
    "## 核心观点\n- **分层**：先写结论再写观点 [00:01:10]\n");
inline const QString saved = QStringLiteral(
    "# 讲座笔记整理的方法\n\n## 一句话总结\n笔记要分三层，Orlatch帮你记下时间点。\n\n## 章节速览\n"
    "- **开场**：介绍主题\n- **方法**：三层结构\n- **提问**：集中提问\n\n"
    "## 核心观点\n- **分层**：先写结论再写观点 [00:01:10]\n");

inline ModelAnswer answer(const ModelExchange& e)
{
    if (isTermPass(e))
        return ModelAnswer::of(QStringLiteral("术语：张三、论语\n人名：张三←章三"));
    if (isBlock(e))
        return ModelAnswer::of(corrected(e.user));
    if (const int part = partOf(e))
        return ModelAnswer::of(QStringLiteral("[00:00:00] 第 %1 部分的笔记").arg(part));
    return ModelAnswer::of(summary);
}

}  // namespace SummaryScript

class SummaryFixture : public ModelFixture, protected NotificationBus {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startNotifications());
        desktop = std::make_unique<DesktopNotifications>(*connection);
        notifier = std::make_unique<Notifier>(*desktop);
        keys = std::make_unique<KeyFile>(home.path(QStringLiteral("keys.json")));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        services.notifier = notifier.get();
    }

    void TearDown() override
    {
        ModelFixture::TearDown();
        peer.reset();
        notifier.reset();
        desktop.reset();
        stopNotifications();
    }

    // The service, connected as the active profile.
    ModelPeer& connect(ProviderProfile::Kind dialect, ModelPeer::Script script = SummaryScript::answer)
    {
        peer = std::make_unique<ModelPeer>(std::move(script));
        profile = peer->profile(dialect);
        providers->setProfiles({profile});
        providers->select(profile.id);
        return *peer;
    }

    // A recording of `seconds`, one segment of about 34 Chinese characters every `step`
    // seconds (segments 6 s apart join into paragraphs, 60 s apart stand alone).
    SessionMeta seed(double seconds, double step = 6, bool automaticTitle = true)
    {
        static const QStringList sentences = {
            QStringLiteral("大家好，今天章三老师给我们讲怎么把一场讲座整理成真正有用的笔记，"),
            QStringLiteral("很多人听完课只剩下零零散散的几句话，过一个星期就什么都想不起来了。"),
            QStringLiteral("章三说问题不在于记得不够多，而在于听的时候没有把内容分成层次，"),
            QStringLiteral("第一层是最核心的结论，第二层是支撑它的观点，第三层才是具体的方法。"),
            QStringLiteral("他推荐用欧拉奇这样的工具先记下时间点，回家以后再对照录音补完整。"),
            QStringLiteral("遇到听不懂的地方先打一个问号，等到提问环节再集中去问，不要当场纠结。"),
        };
        SessionMeta meta = addRecording(1);
        meta.duration = seconds;
        meta.titleIsAutomatic = automaticTitle;
        library().save(meta);
        std::vector<TranscriptSegment> segments;
        for (int i = 0; i * step + 5 <= seconds; ++i)
            segments.push_back({i * step, i * step + 5, sentences[i % sentences.size()]});
        library().saveTranscript(segments, meta.id);
        return meta;
    }

    // Every status line the job showed under `key`, in order, repeats left out.
    void watchStatus(AppModel& m, const QString& key)
    {
        QObject::connect(&m, &AppModel::jobsChanged, &m, [this, &m, key] {
            const auto it = m.jobs().constFind(key);
            const QString status = it == m.jobs().constEnd() ? QStringLiteral("(none)") : it->status;
            if (statuses.isEmpty() || statuses.last() != status)
                statuses.append(status);
        });
    }

    bool notified(const QString& title) const
    {
        return QTest::qWaitFor([&] { return server->find(title) != nullptr; }, 30'000);
    }
    const NotificationServer::Call& notice(const QString& title) const
    {
        if (const auto* c = server->find(title))
            return *c;
        throw std::runtime_error("no such notice");
    }

    static QString log()
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + QStringLiteral("/orlatch.log")));
    }

    std::unique_ptr<DesktopNotifications> desktop;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    ProviderProfile profile;
    QStringList statuses;
};
