// The provider profile editor over a real store and key file: drafts saved on
// "保存", on a test that connects and on "设为使用中", and kept when the form goes
// unasked; failed saves, the key field and where the key is kept, refused
// addresses, deleting behind a question, and the connection test (with its time
// limit and its cancel) against a language-model service on 127.0.0.1 in both dialects.
#include "SettingsFixture.h"

#include "support/FileSizeLimit.h"
#include "support/ModelPeer.h"
#include "platform/secrets/SecretStore.h"
#include "ui/settings/ProfileEditor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

using namespace Qt::StringLiterals;
using namespace settingstest;
using Kind = ProviderProfile::Kind;

namespace {

class ProfileEditorTest : public SettingsFixture {
protected:
    // A profile in the store, open in an editor whose key check has finished.
    ProfileEditor& open(const ProviderProfile& p, const QString& storedKey = {})
    {
        QList<ProviderProfile> list = store.profiles();
        list.append(p);
        store.setProfiles(list);
        if (!storedKey.isEmpty())
            keys.setKey(storedKey, p.id);
        editor_ = std::make_unique<ProfileEditor>(store, p.id);
        editor_->setTestLimits(services().testLimits);
        editor_->setOpenUrl(services().openUrl);
        EXPECT_TRUE(waitFor([&] { return editor_->keyChecked(); }));
        return *editor_;
    }
    std::optional<ProviderProfile> inStore(const QUuid& id) const
    {
        for (const ProviderProfile& p : store.profiles())
            if (p.id == id)
                return p;
        return std::nullopt;
    }
    void saveAndWait(ProfileEditor& e)
    {
        QSignalSpy done(&e, &ProfileEditor::saveFinished);
        e.save();
        ASSERT_TRUE(done.count() == 1 || done.wait(10'000));
    }
    QString testAndWait(ProfileEditor& e)
    {
        QSignalSpy done(&e, &ProfileEditor::testFinished);
        e.test();
        if (done.isEmpty()) {  // an address refused ends it at once
            EXPECT_TRUE(e.testing());
            EXPECT_TRUE(done.wait(20'000));
        }
        EXPECT_FALSE(e.testing());
        return e.testMessage();
    }

    std::unique_ptr<ProfileEditor> editor_;
};

// A keyring on the desktop that takes every key.
class TakingKeyring : public SecretStore {
public:
    bool isAvailable() override { return true; }
    std::optional<QString> read(const QString& account) override
    {
        const auto it = secrets.find(account);
        return it == secrets.end() ? std::nullopt : std::optional(it->second);
    }
    void write(const QString& account, const QString& secret) override { secrets[account] = secret; }
    void remove(const QString& account) override { secrets.erase(account); }
    std::map<QString, QString> secrets;
};

}  // namespace

TEST_F(ProfileEditorTest, AnEditIsADraftUntilTheUserSaves)
{
    const ProviderProfile p = profile(u"DeepSeek"_s, u"deepseek-chat"_s);
    ProfileEditor& e = open(p);
    EXPECT_EQ(e.title(), u"编辑「\u2068DeepSeek\u2069」"_s);
    EXPECT_EQ(e.contextTokens(), u"100,000"_s);
    EXPECT_FALSE(e.dirty());

    e.setName(u"我的 DeepSeek"_s);
    e.setKind(u"anthropic"_s);
    e.setBaseURL(u"https://api.deepseek.com/anthropic"_s);
    e.setModel(u"deepseek-reasoner"_s);
    e.setContextTokens(u"64,000"_s);
    e.setDeepThinking(false);
    e.setKey(u" sk-typed-123456 "_s);
    EXPECT_EQ(e.title(), u"编辑「\u2068我的 DeepSeek\u2069」"_s);
    EXPECT_TRUE(e.dirty());
    EXPECT_EQ(inStore(p.id), p) << "nothing is stored while the user types";
    EXPECT_EQ(keys.apiKey(p.id), QString());

    e.discard();
    EXPECT_FALSE(e.dirty());
    EXPECT_EQ(e.name(), u"DeepSeek"_s);
    EXPECT_EQ(e.key(), QString());

    e.setName(u"我的 DeepSeek"_s);
    e.setContextTokens(u"64,000"_s);
    e.setContextTokens(u"64000x"_s);  // no number: the last one stays
    e.setDeepThinking(false);
    e.setKey(u" sk-typed-123456 "_s);
    saveAndWait(e);
    EXPECT_EQ(e.saveError(), QString());
    EXPECT_TRUE(e.justSaved());
    EXPECT_FALSE(e.dirty());
    ProviderProfile expected = p;
    expected.name = u"我的 DeepSeek"_s;
    expected.contextTokens = 64000;
    expected.deepThinking = false;
    EXPECT_EQ(ProviderStore(settings, keys).profiles(), QList{expected});
    EXPECT_EQ(keys.apiKey(p.id), u"sk-typed-123456"_s);
    EXPECT_EQ(e.key(), QString()) << "a stored key is never shown again";
    EXPECT_TRUE(e.keyStored());
    EXPECT_EQ(e.contextTokens(), u"64,000"_s);
    e.setName(u"x"_s);
    EXPECT_FALSE(e.justSaved());
}

TEST_F(ProfileEditorTest, AFailedSaveSaysSoAndKeepsTheForm)
{
    const ProviderProfile p = profile(u"OpenAI"_s, u"gpt-5"_s);
    ProfileEditor& e = open(p);
    const QString longModel = u"gpt-"_s + QString(3000, u'5');
    e.setModel(longModel);
    {
        FileSizeLimit limit(1500);  // the settings file cannot take it
        saveAndWait(e);
    }
    EXPECT_EQ(e.saveError(), u"没能保存：设置文件写不进去。你填的内容还在这里，可以再点一次「保存」。"_s);
    EXPECT_EQ(e.model(), longModel);
    EXPECT_TRUE(e.dirty());
    EXPECT_FALSE(e.justSaved());
    EXPECT_EQ(inStore(p.id), p);
    EXPECT_EQ(ProviderStore(settings, keys).profiles(), QList{p});
    saveAndWait(e);
    EXPECT_EQ(e.saveError(), QString());
    EXPECT_EQ(inStore(p.id)->model, longModel);

    // Only the key changed, and neither the keyring nor the file takes it.
    const QString key = u"sk-"_s + QString(3000, u'k');
    e.setKey(key);
    {
        FileSizeLimit limit(1500);
        saveAndWait(e);
    }
    EXPECT_EQ(e.saveError(), u"API Key 没能保存：密钥环和 Key 文件都写不进去。Key 还在输入框里，可以再点一次「保存」。"_s);
    EXPECT_EQ(e.key(), key);
    EXPECT_TRUE(e.dirty());
    EXPECT_FALSE(e.keyStored());
}

TEST_F(ProfileEditorTest, TheKeyFieldShowsOnlyWhetherAKeyIsStored)
{
    const ProviderProfile p = profile(u"Kimi"_s);
    ProfileEditor& e = open(p, u"sk-stored-999999"_s);
    EXPECT_TRUE(e.keyStored());
    EXPECT_EQ(e.key(), QString());
    EXPECT_EQ(e.keyPlaceholder(), u"已保存 · 输入新的 Key 会替换它"_s);

    e.clearKey();
    EXPECT_TRUE(e.keyRemoval());
    EXPECT_EQ(e.keyPlaceholder(), u"保存后会删掉已存的 Key"_s);
    EXPECT_EQ(keys.apiKey(p.id), u"sk-stored-999999"_s);
    saveAndWait(e);
    EXPECT_EQ(keys.apiKey(p.id), QString());
    EXPECT_FALSE(e.keyStored());
    EXPECT_EQ(e.keyPlaceholder(), u"粘贴 API Key"_s);

    e.setKey(u"   "_s);  // blanks only: stored as no key
    saveAndWait(e);
    EXPECT_EQ(keys.apiKey(p.id), QString());
    EXPECT_FALSE(e.keyStored());
}

TEST_F(ProfileEditorTest, AKeyPageIsOfferedForKnownHostsOnly)
{
    ProfileEditor& e = open(profile(u"x"_s));
    const std::pair<QString, QString> cases[] = {
        {u"https://api.openai.com/v1"_s, u"https://platform.openai.com/api-keys"_s},
        {u"https://eu.api.openai.com/v1"_s, u"https://platform.openai.com/api-keys"_s},
        {u"https://api.deepseek.com/v1"_s, u"https://platform.deepseek.com/api_keys"_s},
        {u"https://openai.com.evil.test/v1"_s, QString()},
        {u""_s, QString()},
        {u"not a url"_s, QString()},
    };
    for (const auto& [base, page] : cases) {
        e.setBaseURL(base);
        EXPECT_EQ(e.keyPage(), page) << base.toStdString();
    }
    e.setBaseURL(u"https://api.deepseek.com/v1"_s);
    e.openKeyPage();
    EXPECT_EQ(opened, QList{QUrl(u"https://platform.deepseek.com/api_keys"_s)});
}

// The key goes to the service only over https, or to a service on this machine.
TEST_F(ProfileEditorTest, AnAddressThatWouldSendTheKeyInTheClearIsRefusedBeforeAnythingIsSent)
{
    // Listening on every address, so that a request to 0.0.0.0 would reach it.
    HttpPeer listener([](const HttpRequest&) { return HttpReply::text(200, "{}"); }, QHostAddress::AnyIPv4);
    ASSERT_TRUE(listener.isListening());
    ProviderProfile p = profile(u"Self-hosted"_s);
    ProfileEditor& e = open(p, u"sk-never-sent-777"_s);
    const QString plain = u"接口地址用的是不加密的 http://，API Key 会被别人看到。请改用 https://；只有这台电脑上的服务"
                          "（localhost、127.0.0.1）可以用 http://。"_s;
    e.setBaseURL(u"http://0.0.0.0:"_s + QString::number(listener.port()) + u"/v1"_s);
    EXPECT_EQ(e.addressProblem(), plain);
    EXPECT_EQ(testAndWait(e), plain);
    EXPECT_FALSE(e.testOk());
    saveAndWait(e);
    EXPECT_EQ(e.saveError(), plain);
    EXPECT_EQ(inStore(p.id), p);
    e.setBaseURL(u"ftp://api.example.test/v1"_s);
    EXPECT_EQ(e.addressProblem(), u"接口地址要以 https:// 开头。"_s);
    EXPECT_TRUE(listener.requests().empty());

    e.setBaseURL(u"http://localhost:11434/v1"_s);
    EXPECT_EQ(e.addressProblem(), QString());
}

class ConnectionTest : public ProfileEditorTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ConnectionTest, OneShortRequestTellsWhatTheServiceSaid)
{
    QString answer = u"  可以\n"_s;
    int delayMs = 0;
    ModelPeer peer([&](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(answer);
        a.delayMs = delayMs;
        return a;
    });
    peer.requireKey(u"sk-right-4711"_s);
    ProviderProfile p = peer.profile(GetParam(), u"测试服务"_s);
    p.model = u"qwen3-max"_s;  // asks for reasoning by a field of its own when thinking is on
    p.deepThinking = true;
    ProfileEditor& e = open(p, u"sk-right-4711"_s);

    // The stored key, and thinking off whatever the profile says.
    EXPECT_EQ(testAndWait(e), u"连接成功，模型回复：可以"_s);
    EXPECT_TRUE(e.testOk());
    ASSERT_EQ(peer.exchanges().size(), 1u);
    EXPECT_EQ(peer.exchanges()[0].system, u"You are a connection test."_s);
    EXPECT_EQ(peer.exchanges()[0].user, u"只回复两个字：可以"_s);
    EXPECT_FALSE(peer.exchanges()[0].thinking);

    answer = QString(100, u'好');
    EXPECT_EQ(testAndWait(e), u"连接成功，模型回复："_s + QString(40, u'好'));

    // A key typed and not saved is the one tried; the service's refusal is shown, the key masked.
    e.setKey(u"sk-wrong-123456"_s);
    const QString refused = testAndWait(e);
    EXPECT_FALSE(e.testOk());
    EXPECT_TRUE(refused.startsWith(u"接口返回错误 401：Incorrect API key provided: "_s)) << refused.toStdString();
    EXPECT_FALSE(refused.contains(u"sk-wrong-123456"_s)) << refused.toStdString();
    EXPECT_EQ(peer.keysSeen().last(), u"sk-wrong-123456"_s);
    EXPECT_EQ(keys.apiKey(p.id), u"sk-right-4711"_s) << "a test stores nothing";
    e.discard();

    // No answer: the client's stall rule ends it, after its one retry.
    delayMs = 60'000;
    EXPECT_EQ(testAndWait(e),
              u"AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。"_s);

    // No encrypted connection where the address asks for one.
    PlainTextServer plain;
    e.setBaseURL(plain.base() + (GetParam() == Kind::anthropic ? QString() : u"/v1"_s));
    const QString tls = testAndWait(e);
    EXPECT_TRUE(tls.startsWith(u"网络出错："_s)) << tls.toStdString();
    EXPECT_TRUE(tls.contains(u"SSL"_s, Qt::CaseInsensitive)) << tls.toStdString();
    EXPECT_EQ(inStore(p.id)->baseURL, p.baseURL) << "the profile stays as it was";
}

INSTANTIATE_TEST_SUITE_P(BothDialects, ConnectionTest, ::testing::Values(Kind::openAICompatible, Kind::anthropic));

TEST_F(ProfileEditorTest, MakingItTheOneInUse)
{
    const ProviderProfile a = profile(u"A"_s), b = profile(u"B"_s);
    store.setProfiles({a});
    ProfileEditor& e = open(b);
    EXPECT_FALSE(e.isActive());
    ProfileEditor first(store, a.id);
    EXPECT_TRUE(first.isActive()) << "the first profile is in use while none is chosen";
    e.makeActive();
    EXPECT_TRUE(e.isActive());
    EXPECT_EQ(settings.string(u"activeProviderID"_s), ProviderProfile::idText(b.id));
}

// What a person types is what they meant: a test that connects, or "设为使用中", stores
// the model and the key as typed (a preset with a blank model and no key, as the
// guide and help lead a person through it); a test that fails stores nothing.
TEST_F(ProfileEditorTest, ATestThatConnectsAndMakingItTheOneInUseSaveWhatWasTyped)
{
    ModelPeer peer([](const ModelExchange&) { return ModelAnswer::of(u"可以"_s); });
    peer.requireKey(u"sk-typed-4711"_s);
    const ProviderProfile other = profile(u"另一个"_s);
    const struct {
        const char* what;
        std::function<void(ProfileEditor&)> act;
        QString key;
        bool stores;
    } cases[] = {
        {"a test that connects", [this](ProfileEditor& e) { testAndWait(e); }, u"sk-typed-4711"_s, true},
        {"a test that is refused", [this](ProfileEditor& e) { testAndWait(e); }, u"sk-wrong-0000"_s, false},
        {"设为使用中", [](ProfileEditor& e) {
             e.makeActive();
             EXPECT_TRUE(waitFor([&] { return e.isActive(); }));
         }, u"sk-typed-4711"_s, true},
    };
    for (const auto& c : cases) {
        store.setProfiles({other});
        store.select(other.id);
        ProviderProfile p = peer.profile(Kind::openAICompatible, u"DeepSeek"_s);
        p.model.clear();
        ProfileEditor& e = open(p);
        e.setModel(u"deepseek-chat"_s);
        e.setKey(c.key);
        c.act(e);
        EXPECT_EQ(inStore(p.id)->model, c.stores ? u"deepseek-chat"_s : QString()) << c.what;
        EXPECT_EQ(keys.apiKey(p.id), c.stores ? c.key : QString()) << c.what;
        EXPECT_EQ(e.dirty(), !c.stores) << c.what;
        EXPECT_EQ(e.saveError(), QString()) << c.what;
    }
}

// A form that goes without being asked (its page left by the sidebar) keeps what was
// typed for the next form of that profile, which says so; "放弃修改" lets it go.
TEST_F(ProfileEditorTest, AFormLeftUnaskedKeepsItsDraftForTheNextOne)
{
    const ProviderProfile p = profile(u"Kimi"_s);
    ProfileEditor& e = open(p);
    e.setModel(u"kimi-k2"_s);
    e.setKey(u"sk-left-123"_s);
    editor_.reset();
    ProfileEditor& again = open(profile(u"别的"_s));  // another profile's form: nothing of it
    EXPECT_FALSE(again.restored());
    editor_ = std::make_unique<ProfileEditor>(store, p.id);
    ASSERT_TRUE(waitFor([&] { return editor_->keyChecked(); }));
    EXPECT_TRUE(editor_->restored());
    EXPECT_EQ(editor_->model(), u"kimi-k2"_s);
    EXPECT_EQ(editor_->key(), u"sk-left-123"_s);
    EXPECT_EQ(inStore(p.id), p) << "kept in the form, not stored";
    editor_->discard();
    editor_.reset();
    editor_ = std::make_unique<ProfileEditor>(store, p.id);
    EXPECT_FALSE(editor_->restored());
    EXPECT_EQ(editor_->model(), p.model);
}

// The form says where the key went: the desktop's keyring, or, without one, the
// owner-only key file.
TEST_F(ProfileEditorTest, TheFormSaysWhereTheKeyIsKept)
{
    auto* ring = new TakingKeyring;
    KeyFile withRing(home.path(u"ring-keys.json"_s), std::unique_ptr<SecretStore>(ring));
    ProviderStore ringStore(settings, withRing);
    const struct {
        ProviderStore* store;
        QString place;
    } cases[] = {
        {&store, u"没有能用的钥匙串：Key 保存在本机的密钥文件里（资料库里的 keys.json，只有你的账户能读）。"_s},
        {&ringStore, u"Key 保存在桌面的钥匙串里。"_s},
    };
    for (const auto& c : cases) {
        const ProviderProfile p = profile(u"DeepSeek"_s);
        c.store->setProfiles({p});
        ProfileEditor e(*c.store, p.id);
        ASSERT_TRUE(waitFor([&] { return e.keyChecked(); }));
        EXPECT_EQ(e.keyPlace(), QString());
        e.setKey(u"sk-where-42"_s);
        QSignalSpy done(&e, &ProfileEditor::saveFinished);
        e.save();
        ASSERT_TRUE(done.count() == 1 || done.wait(10'000));
        EXPECT_TRUE(waitFor([&] { return e.keyChecked(); }));
        EXPECT_EQ(e.keyPlace(), c.place);
        ProfileEditor later(*c.store, p.id);  // read again when the form opens
        ASSERT_TRUE(waitFor([&] { return later.keyChecked(); }));
        EXPECT_EQ(later.keyPlace(), c.place);
    }
    EXPECT_EQ(ring->secrets.size(), 1u);
}

// A service that never answers: the test ends at its time limit, or when cancelled,
// instead of minutes later; a service on this computer that is not running is named
// with the form's own button, not a "重试" that is not there.
TEST_F(ProfileEditorTest, ATestEndsInTimeOrWhenCancelledAndNamesThisFormsButton)
{
    ModelPeer peer([](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"可以"_s);
        a.delayMs = 120'000;
        return a;
    });
    ProviderProfile p = peer.profile(Kind::openAICompatible, u"Ollama（本机）"_s);
    ProfileEditor& e = open(p);
    e.setTestLimits(StallLimits{});  // the client's own stall rule would wait minutes
    e.setTestTimeLimit(std::chrono::milliseconds(2000));
    EXPECT_EQ(testAndWait(e), u"2 秒内没有等到回应，测试停下了：检查上面的接口地址和网络，再点「测试连接」。"_s);
    EXPECT_FALSE(e.testOk());

    e.setTestTimeLimit(std::chrono::milliseconds(60'000));
    QSignalSpy done(&e, &ProfileEditor::testFinished);
    e.test();
    ASSERT_TRUE(waitFor([&] { return peer.exchanges().size() == 2u; }));
    e.cancelTest();
    ASSERT_TRUE(done.count() == 1 || done.wait(10'000));
    EXPECT_FALSE(e.testing());
    EXPECT_FALSE(e.hasTestResult()) << "a cancel says nothing";

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    e.setBaseURL(u"http://127.0.0.1:%1/v1"_s.arg(port));
    EXPECT_EQ(testAndWait(e),
              u"连不上这台电脑上的服务（127.0.0.1:%1）：先把它打开（Ollama 是在终端里运行 ollama serve），再点「测试连接」。"_s.arg(port));
    EXPECT_FALSE(testAndWait(e).contains(u"重试"_s));
}

// Deleting asks first, and says what goes with it: the key, and the service in use.
TEST_F(ProfileEditorTest, DeletingAsksFirstAndSaysWhatGoes)
{
    const ProviderProfile a = profile(u"A"_s), b = profile(u"B"_s);
    store.setProfiles({a});
    ProfileEditor& e = open(b, u"sk-b-1"_s);
    store.select(b.id);
    e.askRemove();
    EXPECT_TRUE(e.confirmRemove());
    EXPECT_EQ(e.removeTitle(), u"删除「\u2068B\u2069」？"_s);
    EXPECT_EQ(e.removeMessage(), u"这是正在使用的接口。它的 API Key 也会一起删掉。删掉后用「\u2068A\u2069」写总结。"_s);
    e.answerRemove(false);
    EXPECT_FALSE(e.confirmRemove());
    EXPECT_TRUE(inStore(b.id));
    EXPECT_EQ(keys.apiKey(b.id), u"sk-b-1"_s);

    QSignalSpy removed(&e, &ProfileEditor::removed);
    e.askRemove();
    e.answerRemove(true);
    EXPECT_FALSE(inStore(b.id));
    EXPECT_EQ(keys.apiKey(b.id), QString());
    ASSERT_EQ(removed.count(), 1);
}
