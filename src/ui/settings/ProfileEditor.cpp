#include "ui/settings/ProfileEditor.h"

#include "ai/AIErrorText.h"
#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "base/ShownNames.h"
#include "core/AppLog.h"
#include "core/L10n.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

QString blanksTrimmed(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (from < to && blank(s[from]))
        ++from;
    while (to > from && blank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

}  // namespace

ProfileEditor::ProfileEditor(ProviderStore& store, const QUuid& id, QObject* parent)
    : QObject(parent), store_(store), id_(id)
{
    if (const auto profile = stored()) {
        exists_ = true;
        load(*profile);
    }
    connect(&store_, &ProviderStore::changed, this, &ProfileEditor::followStore);
    readKeyState();
}

ProfileEditor::~ProfileEditor() = default;

std::optional<ProviderProfile> ProfileEditor::stored() const
{
    for (const ProviderProfile& p : store_.profiles())
        if (p.id == id_)
            return p;
    return std::nullopt;
}

void ProfileEditor::load(const ProviderProfile& profile)
{
    draft_ = profile;
    saved_ = profile;
    contextText_ = formatTokens(profile.contextTokens);
}

QString ProfileEditor::formatTokens(qint64 tokens) { return L10n::locale().toString(tokens); }

QCoro::Task<> ProfileEditor::readKeyState()
{
    const QPointer<ProfileEditor> self(this);
    auto reading = store_.keys().apiKeyAsync(id_);
    const QString key = co_await std::move(reading);
    if (!self || keyState_ != KeyState::checking)
        co_return;
    keyState_ = key.isEmpty() ? KeyState::none : KeyState::stored;
    emit changed();
}

void ProfileEditor::followStore()
{
    const auto profile = stored();
    if (!profile) {
        if (exists_) {
            exists_ = false;
            emit changed();
        }
        return;
    }
    // A change made elsewhere shows in fields the user has not touched.
    if (draft_ == saved_ && contextText_ == formatTokens(saved_.contextTokens))
        load(*profile);
    else
        saved_ = *profile;
    emit changed();  // also "in use"
}

QString ProfileEditor::title() const { return tr("编辑「%1」").arg(ShownNames::inLine(draft_.name)); }

QString ProfileEditor::footer() const
{
    return tr("深度思考：写总结前让模型先想一遍，慢一些（14 分钟的录音约 1～2 分钟），但总结明显更准、更全；"
              "校对始终不开思考。转写稿超过模型上下文的约六成时，会先分段整理再合并；2 小时中文录音大约 2～3 万 token。");
}

void ProfileEditor::edited()
{
    justSaved_ = false;
    saveError_.clear();
    emit changed();
}

void ProfileEditor::setName(const QString& name)
{
    if (name == draft_.name)
        return;
    draft_.name = name;
    edited();
}

void ProfileEditor::setKind(const QString& raw)
{
    const auto kind = ProviderProfile::kindFrom(raw);
    if (!kind || *kind == draft_.kind)
        return;
    draft_.kind = *kind;
    edited();
}

QStringList ProfileEditor::kinds() const
{
    QStringList out;
    for (ProviderProfile::Kind k : ProviderProfile::allKinds())
        out.append(ProviderProfile::rawValue(k));
    return out;
}

QString ProfileEditor::kindLabel(const QString& raw)
{
    const auto kind = ProviderProfile::kindFrom(raw);
    return kind ? ProviderProfile::label(*kind) : QString();
}

void ProfileEditor::setBaseURL(const QString& url)
{
    if (url == draft_.baseURL)
        return;
    draft_.baseURL = url;
    edited();
}

QString ProfileEditor::addressProblem() const { return ProviderProfile::addressProblem(draft_.baseURL).value_or(QString()); }

void ProfileEditor::setModel(const QString& model)
{
    if (model == draft_.model)
        return;
    draft_.model = model;
    edited();
}

void ProfileEditor::setContextTokens(const QString& text)
{
    if (text == contextText_)
        return;
    contextText_ = text;
    bool ok = false;
    const qint64 tokens = L10n::locale().toLongLong(text.trimmed(), &ok);
    const qint64 plain = ok ? tokens : QLocale::c().toLongLong(text.trimmed(), &ok);
    if (ok && plain > 0)
        draft_.contextTokens = plain;  // text that is no number leaves the number as it was
    edited();
}

void ProfileEditor::setDeepThinking(bool on)
{
    if (on == draft_.deepThinking)
        return;
    draft_.deepThinking = on;
    edited();
}

void ProfileEditor::setKey(const QString& key)
{
    if (key == key_)
        return;
    key_ = key;
    if (!key.isEmpty())
        removeKey_ = false;
    edited();
}

QString ProfileEditor::keyPlaceholder() const
{
    if (removeKey_)
        return tr("保存后会删掉已存的 Key");
    if (keyState_ == KeyState::stored)
        return tr("已保存 · 输入新的 Key 会替换它");
    return tr("粘贴 API Key");
}

QString ProfileEditor::keyPage() const
{
    const auto page = ProviderProfile::keyPageURL(draft_.baseURL);
    return page ? page->toString() : QString();
}

bool ProfileEditor::dirty() const
{
    return draft_ != saved_ || contextText_ != formatTokens(saved_.contextTokens) || !key_.isEmpty() || removeKey_;
}

bool ProfileEditor::isActive() const
{
    const auto active = store_.active();
    return active && active->id == id_;
}

void ProfileEditor::clearKey()
{
    if (keyState_ != KeyState::stored && key_.isEmpty())
        return;
    key_.clear();
    removeKey_ = keyState_ == KeyState::stored;
    edited();
}

void ProfileEditor::discard()
{
    if (const auto profile = stored())
        load(*profile);
    key_.clear();
    removeKey_ = false;
    saveError_.clear();
    emit changed();
}

void ProfileEditor::save()
{
    if (saving_ || !exists_)
        return;
    if (const QString problem = addressProblem(); !problem.isEmpty()) {
        saveError_ = problem;
        emit changed();
        emit saveFinished();
        return;
    }
    runSave();
}

QCoro::Task<> ProfileEditor::runSave()
{
    const QPointer<ProfileEditor> self(this);
    saving_ = true;
    saveError_.clear();
    emit changed();
    const auto done = [&](const QString& error) {
        saving_ = false;
        saveError_ = error;
        justSaved_ = error.isEmpty();
        emit changed();
        if (error.isEmpty())
            emit saved();
        emit saveFinished();
    };

    if (draft_ != saved_) {
        if (!store_.update(draft_)) {
            done(stored() ? tr("没能保存：设置文件写不进去。你填的内容还在这里，可以再点一次「保存」。")
                          : tr("没能保存：这个接口已经删掉了。"));
            co_return;
        }
        saved_ = draft_;
    }
    contextText_ = formatTokens(saved_.contextTokens);

    if (!key_.isEmpty() || removeKey_) {
        const QString key = removeKey_ ? QString() : key_;
        auto writing = store_.keys().setKeyAsync(key, id_);
        const bool ok = co_await std::move(writing);
        if (!self)
            co_return;
        if (!ok) {
            done(tr("API Key 没能保存：密钥环和 Key 文件都写不进去。Key 还在输入框里，可以再点一次「保存」。"));
            co_return;
        }
        keyState_ = blanksTrimmed(key).isEmpty() ? KeyState::none : KeyState::stored;
        key_.clear();
        removeKey_ = false;
    }
    done({});
}

QString ProfileEditor::successText(const QString& reply)
{
    return tr("连接成功，模型回复：%1").arg(blanksTrimmed(reply).left(40));
}

void ProfileEditor::test()
{
    if (testing_)
        return;
    testing_ = true;
    testResult_.reset();
    emit changed();
    runTest();
}

QCoro::Task<> ProfileEditor::runTest()
{
    const QPointer<ProfileEditor> self(this);
    // What a save would store: the typed key as the store keeps it, else the stored one.
    QString key = blanksTrimmed(key_);
    if (key.isEmpty() && !removeKey_ && keyState_ != KeyState::none) {
        auto reading = store_.keys().apiKeyAsync(id_);
        key = co_await std::move(reading);
        if (!self)
            co_return;
    }
    AppLog::addSecret(key);  // a service may repeat it in its error text
    LLMClient client(draft_, key);
    client.limits = limits_;
    TestResult result;
    try {
        auto asking = client.complete(u"You are a connection test."_s, tr("只回复两个字：可以"), false);
        const QString reply = co_await std::move(asking);
        result = {true, successText(reply)};
    } catch (...) {
        result = {false, AppLog::mask(aiErrorText(std::current_exception()))};
    }
    if (!self)
        co_return;
    testing_ = false;
    testResult_ = result;
    emit changed();
    emit testFinished();
}

void ProfileEditor::makeActive()
{
    if (exists_ && !isActive())
        store_.select(id_);
}

void ProfileEditor::remove()
{
    const auto profile = stored();
    if (!profile)
        return;
    const bool wasActive = isActive();
    store_.remove(*profile);
    QString notice = tr("已删除「%1」。").arg(ShownNames::inLine(profile->name));
    if (wasActive) {
        if (const auto now = store_.active())
            notice = tr("已删除「%1」。现在用「%2」写总结。").arg(ShownNames::inLine(profile->name), ShownNames::inLine(now->name));
        else
            notice = tr("已删除「%1」。现在没有可用的接口，录音后不会写总结：在上面添加一个接口，或下载本机 AI。")
                         .arg(ShownNames::inLine(profile->name));
    }
    emit removed(notice);
}

void ProfileEditor::openKeyPage()
{
    const QString page = keyPage();
    if (!page.isEmpty() && openUrl_)
        openUrl_(QUrl(page));
}
