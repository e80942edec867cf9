#pragma once

// The recorder on a private PulseAudio daemon, with the central model over it,
// its ask jobs and a language model on 127.0.0.1.

#include "RecorderFixture.h"
#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "app/model/AppModel.h"
#include "ask/AskJobs.h"
#include "base/Settings.h"
#include "support/ModelPeer.h"

#include <memory>

class LiveTest : public RecorderTest {
protected:
    void TearDown() override
    {
        model.reset();
        peer.reset();
        providers.reset();
        keys.reset();
        RecorderTest::TearDown();
    }

    AppModel& makeModel()
    {
        keys = std::make_unique<KeyFile>(home.path(QStringLiteral("keys.json")));
        providers = std::make_unique<ProviderStore>(Settings::standard(), *keys);
        services.providers = providers.get();
        services.keys = keys.get();
        services.ask = std::make_shared<AskJobs>();
        // The fixture owns the recorder; the model only borrows it.
        services.recorder = std::shared_ptr<Recorder>(recorder.get(), [](Recorder*) {});
        model = std::make_unique<AppModel>(*store, services);
        return *model;
    }

    ModelPeer& connectModel(ModelPeer::Script script)
    {
        peer = std::make_unique<ModelPeer>(std::move(script));
        const ProviderProfile profile = peer->profile(ProviderProfile::Kind::openAICompatible);
        providers->setProfiles({profile});
        providers->select(profile.id);
        return *peer;
    }

    std::unique_ptr<KeyFile> keys;
    std::unique_ptr<ProviderStore> providers;
    std::unique_ptr<ModelPeer> peer;
    AppServices services;
    std::unique_ptr<AppModel> model;
};
