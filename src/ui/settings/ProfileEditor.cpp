/*
 * Holds an editable copy of one provider profile next to the last known stored one, and moves
 * changes between the fields, the profile store and the key store. The setters change the draft
 * and end in edited(); dirty() compares the draft with saved_. runSave() writes the profile first
 * and the key second, and both a successful test and making the profile active go through it. The
 * coroutines hold a QPointer to the editor and check it after waiting, since the page can close
 * meanwhile. Drafts left behind wait in a table shared by all editors.
 */
#include "ui/settings/ProfileEditor.h"

#include "ai/AIErrorText.h"
#include "ai/KeyFile.h"
#include "ai/NetworkError.h"
#include "ai/ProviderStore.h"
#include "base/ShownNames.h"
#include "core/AppLog.h"
#include "core/L10n.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

// Strips only space, tab, line feed and carriage return, where QString::trimmed() takes all
// Unicode white space. For " k1\n" from stops at 1 and to at 3, giving "k1"; text of blanks only
// gives an empty string.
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

// What an editor left unsaved when it went without asking (its page left by the
// sidebar, the window's keys): the next editor of that profile takes it up again.
struct Unsaved {
    ProviderProfile draft;
    QString contextText;
    QString key;
    bool removeKey = false;
};

// One table for the whole process, created at first use and kept in memory until exit. It has no
// lock, so editors have to be made and destroyed on one thread.
QHash<QUuid, Unsaved>& unsavedDrafts()
{
    static QHash<QUuid, Unsaved> drafts;
    return drafts;
}

bool isThisComputer(const QString& baseURL)
{
    const QString host = QUrl(baseURL.trimmed()).host().toLower();
    return host == u"localhost"_s || host == u"127.0.0.1"_s || host == u"::1"_s;
}

}  // namespace

ProfileEditor::ProfileEditor(ProviderStore& store, const QUuid& id, QObject* parent)
    : QObject(parent), store_(store), id_(id)
{
    if (const auto profile = stored()) {
        exists_ = true;
        // Loaded first, so that saved_ holds the stored profile and dirty() measures the restored
        // draft against it.
        load(*profile);
        // take() also removes the entry, so a draft is restored once. With no entry it returns a
        // default Unsaved, which the id comparison is there to reject.
        if (const auto left = unsavedDrafts().take(id_); left.draft.id == id_) {
            draft_ = left.draft;
            contextText_ = left.contextText;
            key_ = left.key;
            removeKey_ = left.removeKey;
            // Not simply true: the stored profile may have come to equal the draft in the
            // meantime.
            restored_ = dirty();
        }
    }
    connect(&store_, &ProviderStore::changed, this, &ProfileEditor::followStore);
    readKeyState();
}

ProfileEditor::~ProfileEditor()
{
    testCancel_.cancel();
    // A removed profile leaves no draft. stored() is asked as well, because exists_ changes only
    // when followStore() runs.
    if (exists_ && stored() && dirty())
        unsavedDrafts().insert(id_, Unsaved{draft_, contextText_, key_, removeKey_});
}

std::optional<ProviderProfile> ProfileEditor::stored() const
{
    for (const ProviderProfile& p : store_.profiles())
        if (p.id == id_)
            return p;
    return std::nullopt;
}

// Leaves key_ and removeKey_ alone; discard() clears those itself.
void ProfileEditor::load(const ProviderProfile& profile)
{
    draft_ = profile;
    saved_ = profile;
    contextText_ = formatTokens(profile.contextTokens);
}

// dirty() and followStore() compare the field's text with this output, so whatever fills
// contextText_ from a number has to use the same format.
QString ProfileEditor::formatTokens(qint64 tokens) { return L10n::locale().toString(tokens); }

QCoro::Task<> ProfileEditor::readKeyState()
{
    const QPointer<ProfileEditor> self(this);
    auto reading = store_.keys().placeAsync(id_);
    const KeyFile::Place place = co_await std::move(reading);
    if (!self)
        co_return;
    keyState_ = place == KeyFile::Place::keyring ? KeyState::keyring
              : place == KeyFile::Place::file    ? KeyState::file
                                                 : KeyState::none;
    emit changed();
}

// Compares the draft with the old saved_ before replacing it. If the stored model goes from "a" to
// "b", an untouched draft becomes "b" too; a draft already at "c" stays, and only saved_ moves to
// "b", so a later save writes "c" over it. The context text is compared separately, since text
// that is no number leaves the draft equal.
void ProfileEditor::followStore()
{
    const auto profile = stored();
    if (!profile) {
        if (exists_) {
            // The draft stays on screen, but save(), makeActive() and askRemove() do nothing from
            // here on.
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

// Shared end of the setters: an edit takes back the saved mark, an open removal question and the
// last save error.
void ProfileEditor::edited()
{
    justSaved_ = false;
    confirmRemove_ = false;
    saveError_.clear();
    emit changed();
}

void ProfileEditor::setName(const QString& name)
{
    // A field writing back the value it was given must not count as an edit, or it would clear the
    // saved mark and signal again.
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
    // The app's locale is tried first, then plain C notation, and ok ends up describing whichever
    // was used last. "abc" fails both and "0" fails the check below; in both cases only the text
    // changes.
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
    // A typed key and a removal exclude each other, so typing withdraws the removal. Emptying the
    // field again does not bring it back.
    if (!key.isEmpty())
        removeKey_ = false;
    edited();
}

QString ProfileEditor::keyPlaceholder() const
{
    if (removeKey_)
        return tr("保存后会删掉已存的 Key");
    if (keyStored())
        return tr("已保存 · 输入新的 Key 会替换它");
    return tr("粘贴 API Key");
}

QString ProfileEditor::keyPlace() const
{
    switch (keyState_) {
    case KeyState::keyring: return tr("Key 保存在桌面的密钥环里。");
    case KeyState::file:
        return tr("没有能用的密钥环：Key 保存在本机的密钥文件里（资料库里的 keys.json，只有你的账户能读）。");
    default: return {};
    }
}

QString ProfileEditor::modelNote() const
{
    if (!ProviderProfile::isGuessedPresetModel(draft_.baseURL, draft_.model))
        return {};
    if (isThisComputer(draft_.baseURL))
        return tr("「%1」只是个例子：填这台电脑上已经下载的模型（在终端里运行 ollama list 可以看到）。")
            .arg(ShownNames::inLine(draft_.model));
    return tr("「%1」是 Orlatch 预设的模型名，服务商可能已经换了更新的：对照它的文档确认一下，「测试连接」也能试出来。")
        .arg(ShownNames::inLine(draft_.model));
}

QString ProfileEditor::keyPage() const
{
    const auto page = ProviderProfile::keyPageURL(draft_.baseURL);
    return page ? page->toString() : QString();
}

bool ProfileEditor::dirty() const
{
    // The context text counts by itself, so an entry that is no number still makes the editor
    // dirty although draft_ equals saved_.
    return draft_ != saved_ || contextText_ != formatTokens(saved_.contextTokens) || !key_.isEmpty() || removeKey_;
}

bool ProfileEditor::isActive() const
{
    const auto active = store_.active();
    return active && active->id == id_;
}

void ProfileEditor::clearKey()
{
    if (!keyStored() && key_.isEmpty())
        return;
    key_.clear();
    // Only a marker; the stored key goes when runSave() runs. If a key was merely typed, emptying
    // the field is enough.
    removeKey_ = keyStored();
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
    runSave();
}

// Yields true once both the profile and the key are stored. A bad address ends it before anything
// is written.
QCoro::Task<bool> ProfileEditor::runSave()
{
    const QPointer<ProfileEditor> self(this);
    // Common ending of success and failure: the flags are set before the signals, so handlers read
    // the final state. It uses members, so it must not be called once self is null.
    const auto done = [&](const QString& error) {
        saving_ = false;
        saveError_ = error;
        justSaved_ = error.isEmpty();
        if (error.isEmpty())
            restored_ = false;
        emit changed();
        if (error.isEmpty())
            emit saved();
        emit saveFinished();
        return error.isEmpty();
    };
    if (const QString problem = addressProblem(); !problem.isEmpty())
        co_return done(problem);
    saving_ = true;
    saveError_.clear();
    emit changed();

    if (draft_ != saved_) {
        if (!store_.update(draft_)) {
            // update() can fail for two reasons, and looking the profile up again tells a failed
            // write from a deleted profile.
            co_return done(stored() ? tr("没能保存：设置文件写不进去。你填的内容还在这里，可以再点一次「保存」。")
                                    : tr("没能保存：这个接口已经删掉了。"));
        }
        // Done before the key is written: if that fails, the draft already equals saved_ and the
        // next attempt only repeats the key.
        saved_ = draft_;
    }
    // Shows the stored number again in the standard format, which also replaces text that could
    // not be read as a number.
    contextText_ = formatTokens(saved_.contextTokens);

    if (!key_.isEmpty() || removeKey_) {
        // A removal goes through the same call as a new key, with an empty string.
        const QString key = removeKey_ ? QString() : key_;
        auto writing = store_.keys().setKeyAsync(key, id_);
        const bool ok = co_await std::move(writing);
        if (!self)
            co_return false;
        if (!ok)
            co_return done(tr("API Key 没能保存：密钥环和 Key 文件都写不进去。Key 还在输入框里，可以再点一次「保存」。"));
        key_.clear();
        removeKey_ = false;
        // Where it went: the keyring, or the owner-only file when there is none to take it.
        keyState_ = KeyState::checking;
        // The place is asked for again rather than assumed, because a key that used to be in the
        // keyring may now have gone to the file.
        auto reading = store_.keys().placeAsync(id_);
        const KeyFile::Place place = co_await std::move(reading);
        if (!self)
            co_return false;
        keyState_ = place == KeyFile::Place::keyring ? KeyState::keyring
                  : place == KeyFile::Place::file    ? KeyState::file
                                                     : KeyState::none;
    }
    co_return done({});
}

QString ProfileEditor::successText(const QString& reply)
{
    return tr("连接成功，模型回复：%1").arg(blanksTrimmed(reply).left(40));
}

// Rethrows to sort the error by type, so the pointer must not be null. Network errors that are not
// connection failures, and everything caught below, fall through to the general text at the end.
QString ProfileEditor::failureText(std::exception_ptr error, const QString& baseURL)
{
    // The test stands on this form: the way on is its own address field and button.
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError& e) {
        if (e.isConnectionFailure()) {
            if (isThisComputer(baseURL))
                return tr("连不上这台电脑上的服务（%1）：先把它打开（Ollama 是在终端里运行 ollama serve），再点「测试连接」。")
                    .arg(QUrl(baseURL.trimmed()).authority());
            return tr("连不上这个接口：检查网络，以及上面的接口地址对不对，再点「测试连接」。");
        }
    } catch (...) {
    }
    return aiErrorText(error);
}

QString ProfileEditor::timeLimitText(std::chrono::milliseconds limit)
{
    // duration_cast drops the fraction: 1500 ms reads as 1 second.
    return tr("%1 秒内没有等到回应，测试停下了：检查上面的接口地址和网络，再点「测试连接」。")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

void ProfileEditor::test()
{
    if (testing_ || saving_)
        return;
    testing_ = true;
    testResult_.reset();
    emit changed();
    runTest();
}

void ProfileEditor::cancelTest()
{
    if (testing_)
        testCancel_.cancel();
}

// Asks the service for a short reply using the draft as it stands, under a time limit, and saves
// the draft if the reply came and nothing was edited meanwhile.
QCoro::Task<> ProfileEditor::runTest()
{
    const QPointer<ProfileEditor> self(this);
    // What a save would store: the typed key as the store keeps it, else the stored one.
    QString key = blanksTrimmed(key_);
    // While the key's place is still being looked up it counts as possibly stored, so the store is
    // asked then too. A pending removal tests without a key.
    if (key.isEmpty() && !removeKey_ && keyState_ != KeyState::none) {
        auto reading = store_.keys().apiKeyAsync(id_);
        key = co_await std::move(reading);
        if (!self)
            co_return;
    }
    AppLog::addSecret(key);  // a service may repeat it in its error text
    LLMClient client(draft_, key);
    client.limits = limits_;
    // Copies of what is being tested; the fields stay editable during the wait, and the comparison
    // below keeps later edits from being saved as tested.
    const ProviderProfile tried = draft_;
    const QString typedKey = key_;
    // A new token per test, because the old one may already be cancelled. The local copy stays
    // usable if the editor goes away.
    testCancel_ = CancelToken();
    const CancelToken cancel = testCancel_;
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    // The time limit and the user's cancel both arrive as RequestCancelled; timedOut tells them
    // apart.
    connect(&limit, &QTimer::timeout, this, [&timedOut, cancel] {
        timedOut = true;
        cancel.cancel();
    });
    limit.start(timeLimit_);
    std::optional<TestResult> result;
    try {
        auto asking = client.complete(u"You are a connection test."_s, tr("只回复两个字：可以"), false, cancel);
        const QString reply = co_await std::move(asking);
        result = TestResult{true, successText(reply)};
    } catch (const RequestCancelled&) {
        // After a cancel by the user the result stays empty, so neither success nor failure is
        // shown.
        if (timedOut)
            result = TestResult{false, timeLimitText(timeLimit_)};
    } catch (...) {
        // Masked before it is kept for display; this relies on the key having been registered with
        // addSecret() above.
        result = TestResult{false, AppLog::mask(failureText(std::current_exception(), tried.baseURL))};
    }
    if (!self)
        co_return;
    testResult_ = result;
    // What connected is what the user meant: the draft and its key are saved as tested.
    if (result && result->ok && exists_ && dirty() && draft_ == tried && key_ == typedKey) {
        // testing_ stays true during the save, so test() cannot start another run until both are
        // finished.
        const bool stored = co_await runSave();
        if (!self)
            co_return;
        (void)stored;  // a failed save says so in its own line
    }
    testing_ = false;
    emit changed();
    emit testFinished();
}

void ProfileEditor::makeActive()
{
    if (exists_ && !isActive() && !saving_)
        runMakeActive();
}

QCoro::Task<> ProfileEditor::runMakeActive()
{
    const QPointer<ProfileEditor> self(this);
    // Unsaved edits are stored first, so the profile that becomes active matches the fields. If
    // saving fails, the selection stays as it was and the error shows in the save line.
    if (dirty()) {
        const bool stored = co_await runSave();
        if (!self || !stored)
            co_return;
    }
    // Checked again, since the profile may have been removed or selected during the wait.
    if (exists_ && !isActive())
        store_.select(id_);
}

QString ProfileEditor::removeTitle() const { return tr("删除「%1」？").arg(ShownNames::inLine(saved_.name)); }

QString ProfileEditor::removeMessage() const
{
    const QString key = keyStored() ? tr("它的 API Key 也会一起删掉。") : QString();
    if (!isActive())
        return key;
    // Names the first other profile in store order. Both values go in through one arg() call, so a
    // "%1" inside a profile name is not filled in.
    for (const ProviderProfile& p : store_.profiles())
        if (p.id != id_)
            return tr("这是正在使用的接口。%1删掉后用「%2」写总结。").arg(key, ShownNames::inLine(p.name));
    return tr("这是正在使用的接口。%1删掉后就没有能写总结的接口了。").arg(key);
}

void ProfileEditor::askRemove()
{
    if (!exists_ || confirmRemove_)
        return;
    confirmRemove_ = true;
    emit changed();
}

void ProfileEditor::answerRemove(bool yes)
{
    if (!confirmRemove_)
        return;
    // Cleared before removing, so a second answer finds no open question and does nothing.
    confirmRemove_ = false;
    emit changed();
    if (yes)
        remove();
}

void ProfileEditor::remove()
{
    const auto profile = stored();
    if (!profile)
        return;
    testCancel_.cancel();
    // Asked before the removal, like the profile copy above: afterwards the store can supply
    // neither.
    const bool wasActive = isActive();
    store_.remove(*profile);
    QString notice = tr("已删除「%1」。").arg(ShownNames::inLine(profile->name));
    if (wasActive) {
        // Asks the store which profile is active now, so the notice names the actual successor.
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
    // openUrl_ may be unset; the page is then simply not opened.
    if (!page.isEmpty() && openUrl_)
        openUrl_(QUrl(page));
}
