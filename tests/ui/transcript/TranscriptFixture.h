#pragma once

// The transcript tab over a central model in a temporary library holding the
// generated two-hour lecture, with the page's player loaded with its audio.

#include "ModelFixture.h"
#include "TwoHourRecording.h"

#include "ai/KeyFile.h"
#include "ai/LLMClient.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "ai/ProviderStore.h"
#include "base/Settings.h"
#include "platform/audio/SoundDaemon.h"
#include "platform/translate/ApertiumTranslator.h"
#include "platform/translate/LocalModelTranslator.h"
#include "player/MediaPlayer.h"
#include "support/ModelPeer.h"
#include "support/ModelRequests.h"
#include "support/ScopedEnv.h"
#include "ui/session/models/TranscriptFilter.h"
#include "ui/session/models/TranscriptRows.h"
#include "ui/session/SessionPane.h"
#include "ui/session/transcript/TranscriptTab.h"

#include "support/Await.h"
#include "support/Need.h"

#include <QFile>
#include <QModelIndex>
#include <QRegularExpression>

#include <memory>
#include <utility>
#include <vector>

namespace transcriptfixture {

// One private sound server for the program: Qt's sound output connects once per process.
inline SoundDaemon* soundDaemon()
{
    static std::unique_ptr<SoundDaemon> daemon = []() -> std::unique_ptr<SoundDaemon> {
        if (!SoundDaemon::available())
            return nullptr;
        try {
            return std::make_unique<SoundDaemon>();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return daemon.get();
}

// A listed row as (kind, paragraph start).
using Listed = std::pair<QString, double>;

// The language model the proofreading job asks: each block's paragraph lines back
// with "new ral" heard right as "neural"; the term pass names the term.
inline ModelAnswer proofreadingAnswer(const ModelExchange& e)
{
    if (isTermPass(e))
        return ModelAnswer::of(QStringLiteral("术语：neural\n人名："));
    if (!isBlock(e))
        return ModelAnswer::of(QStringLiteral("# Notes"));
    static const QRegularExpression line(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] .*$"),
                                         QRegularExpression::MultilineOption);
    QStringList out;
    auto it = line.globalMatch(e.user.mid(e.user.indexOf(QStringLiteral("不要输出其他说明。"))));
    while (it.hasNext())
        out.append(it.next().captured(0).replace(QStringLiteral("new ral"), QStringLiteral("neural")));
    return ModelAnswer::of(out.join(u'\n') + QStringLiteral("\n术语：neural\n人名："));
}

// The recorder as the model uses it for a finished recording: a mark's change goes to marks.json.
class MarkingRecorder : public FakeRecorder {
public:
    explicit MarkingRecorder(SessionStore& store) : store_(store) {}
    void updateMark(const QString& session, double time, const std::optional<QString>& note,
                    const std::optional<MarkKind>& kind) override
    {
        std::vector<Mark> marks = store_.marks(session);
        for (Mark& m : marks)
            if (m.time == time) {
                if (note)
                    m.note = *note;
                if (kind)
                    m.kind = *kind;
                store_.saveMarks(marks, session);
                return;
            }
    }

private:
    SessionStore& store_;
};

class TranscriptFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        recorder = std::make_shared<MarkingRecorder>(library());
        // Translation: Apertium where it has the pair, else the local model server (its stand-in).
        ModelSpec chatModel = ModelSpec::chat();
        chatModel.folderPath += QStringLiteral("-test");
        chatModel.fileBytes = 16;
        writeFile(chatModel.modelFile(), QByteArray(16, 'g'));
        localServer = std::make_unique<LocalAIServer>(chatModel);
        localServer->setTiming({std::chrono::milliseconds(20), std::chrono::milliseconds(20),
                                std::chrono::seconds(10), std::chrono::seconds(10)});
        services.translator = &translator;
        services.chatServer = localServer.get();
        LLMClient::setLocalRuntime(localServer.get());
        // Proofreading: a language-model service on 127.0.0.1, connected as the active profile.
        keys = std::make_unique<KeyFile>(home.path(QStringLiteral("keys.json")));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        peer = std::make_unique<ModelPeer>(proofreadingAnswer, 5);
        const ProviderProfile profile = peer->profile(ProviderProfile::Kind::openAICompatible);
        providers->setProfiles({profile});
        providers->select(profile.id);
        make();
        meta = TwoHour::write(library(), &counts, proofread());
    }
    void TearDown() override
    {
        tab = nullptr;
        player = nullptr;
        page.reset();
        LLMClient::setLocalRuntime(nullptr);
        localServer->stop();
        ModelFixture::TearDown();
        peer.reset();
    }
    // Whether the lecture comes proofread.
    virtual bool proofread() const { return true; }

    // The page of the recording and its transcript tab, the page's player loaded with the
    // recording's audio when asked.
    TranscriptTab& open(bool withAudio = true, const std::optional<SessionMeta>& recording = std::nullopt)
    {
        tab = nullptr;
        player = nullptr;
        page.reset();
        page = std::make_unique<SessionPane>(*model, recording.value_or(meta));
        // A page lent no share client takes the app's, whose model, made on first use, hands the
        // model calls its own local server: this test's stand-in takes them again.
        LLMClient::setLocalRuntime(localServer.get());
        page->setTab(SessionPane::Tab::transcript);
        player = page->player();
        tab = page->transcript();
        if (withAudio && !TwoHour::audio().isEmpty())
            await(player->load(TwoHour::audio(), std::nullopt, 0), std::chrono::seconds(30));
        return *tab;
    }

    // Playback needs the sound server and the audio.
    bool canPlay() const { return soundDaemon() && !TwoHour::audio().isEmpty(); }

    // The rows listed now, as (kind, start).
    std::vector<Listed> listed() const
    {
        std::vector<Listed> out;
        TranscriptFilter* rows = tab->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex at = rows->index(i, 0);
            out.emplace_back(at.data(TranscriptRows::kindRole).toString(),
                             at.data(TranscriptRows::startRole).toDouble());
        }
        return out;
    }
    // The starts of the paragraphs listed now.
    std::vector<double> listedParagraphs() const
    {
        std::vector<double> out;
        for (const auto& [kind, start] : listed())
            if (kind == QStringLiteral("paragraph"))
                out.push_back(start);
        return out;
    }
    std::vector<TranscriptParagraph> readable() const { return model->readableParagraphs(meta.id); }
    std::vector<TranscriptParagraph> raw() const { return model->rawParagraphs(meta.id); }

    ScopedEnv searchPath{"PATH", QByteArray(ORLATCH_STANDIN_DIR) + ':' + qgetenv("PATH")};
    ScopedEnv script{"LLAMA_STANDIN_SCRIPT", QFile::encodeName(home.path(QStringLiteral("script.json")))};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orlatch-test-bus"};  // no PackageKit
    CombinedTranslator translator{std::make_unique<ApertiumTranslator>(),
                                  std::make_unique<LocalModelTranslator>(LocalModelTranslator::Availability{
                                      [] { return true; }, [] { return true; }})};
    std::unique_ptr<LocalAIServer> localServer;
    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;

    SessionMeta meta;
    TwoHour::Counts counts;
    std::unique_ptr<SessionPane> page;
    MediaPlayer* player = nullptr;  // the page's
    TranscriptTab* tab = nullptr;   // the page's
};

}  // namespace transcriptfixture
