#include "aitools/AIReadWriter.h"

#include "aitools/AIRead.h"
#include "aitools/AIReadCoding.h"
#include "aitools/AIReadSource.h"
#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/L10n.h"
#include "library/SessionStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

AIReadWriter::AIReadWriter(QObject* parent) : QObject(parent)
{
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
}

AIReadWriter& AIReadWriter::shared()
{
    // A static would be torn down after the application, its timer with it.
    static auto* writer = new AIReadWriter;
    return *writer;
}

void AIReadWriter::start(AIReadSource* model)
{
    if (started_ || stopped_ || !model)
        return;
    started_ = true;
    const QPointer<AIReadSource> weak(model);
    follow_ = connect(model, &AIReadSource::changed, &debounce_, qOverload<>(&QTimer::start));
    connect(&debounce_, &QTimer::timeout, this, [this, weak] {
        if (weak)
            schedule(weak);
    });
    debounce_.start();  // the current state counts as the first change
}

void AIReadWriter::refresh(AIReadSource* model) { shared().schedule(model); }

void AIReadWriter::stop()
{
    stopped_ = true;
    disconnect(follow_);
    debounce_.stop();
    pass_.reset();  // a yielded pass finds nothing to go on with
    again_ = false;
    running_ = false;
}

void AIReadWriter::schedule(AIReadSource* model)
{
    if (stopped_ || !model || !Settings::standard().boolValue(enabledKey, false))
        return;
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    beginPass(model);
}

void AIReadWriter::beginPass(AIReadSource* model)
{
    again_ = false;
    pass_ = Pass{model, model->sessions(), 0, 0};
    continuePass();
}

void AIReadWriter::continuePass()
{
    if (stopped_)
        return;
    if (!pass_ || !pass_->model) {
        pass_.reset();
        running_ = false;
        emit idle();
        return;
    }
    while (pass_->next < pass_->snapshot.size()) {
        const SessionMeta& meta = pass_->snapshot[pass_->next++];
        if (buildOne(meta)) {
            // Let the work queued on the main thread run before the next recording.
            QTimer::singleShot(0, this, &AIReadWriter::continuePass);
            return;
        }
    }
    finishPass();
}

bool AIReadWriter::buildOne(const SessionMeta& meta)
{
    if (!AIRead::include(meta) || !SessionStore::isValidId(meta.id))
        return false;
    AIReadSource& model = *pass_->model;
    const SessionStore& store = model.store();
    const QString target = store.file(AIRead::fileName, meta.id);
    const QString fingerprint =
        AIRead::fingerprint(AIRead::inputs(store, meta.id, model.libraryRoot()), L10n::isEnglish() ? u"en"_s : u"zh"_s);

    if (!written_.contains(meta.id)) {
        QFile existing(target);
        if (existing.open(QIODevice::ReadOnly)) {
            try {
                written_.insert(meta.id, AIReadCoding::decodeFile(existing.readAll()).source);
            } catch (const Json::DecodeError&) {
                // written anew below
            }
        }
    }
    if (written_.value(meta.id) == fingerprint)
        return false;

    const AIReadFile file = AIRead::makeFile(meta, model.readableParagraphs(meta.id), model.speakerFile(meta.id),
                                             store.summary(meta.id), store.marks(meta.id), store.slides(meta.id),
                                             fingerprint, L10n::isEnglish());
    try {
        AtomicFile::write(target, AIReadCoding::encode(file));
        written_.insert(meta.id, fingerprint);
        ++pass_->written;
    } catch (const std::exception& e) {
        AppLog::error(u"ai-read "_s + meta.id + u": "_s + QString::fromStdString(e.what()));
    }
    return true;
}

void AIReadWriter::finishPass()
{
    const QString root = pass_->model->libraryRoot();
    writeMarker(root);
    const int count = pass_->written;
    if (count > 0)
        AppLog::info(u"ai-read: wrote %1 of %2"_s.arg(count).arg(pass_->snapshot.size()));
    AIReadSource* model = pass_->model;
    pass_.reset();
    emit passFinished(count);
    if (again_ && model) {
        beginPass(model);
        return;
    }
    running_ = false;
    emit idle();
}

void AIReadWriter::writeMarker(const QString& libraryRoot)
{
    const AIReadyMarker marker = AIRead::makeMarker(QDateTime::currentDateTimeUtc());
    const QString path = libraryRoot + u'/' + AIReadyMarker::fileName;
    if (lastAccess_ && lastAccess_->sameContent(marker) && QFileInfo::exists(path))
        return;
    try {
        AtomicFile::write(path, AIReadCoding::encode(marker));
        lastAccess_ = marker;
    } catch (const std::exception& e) {
        AppLog::error(u"ai-access: "_s + QString::fromStdString(e.what()));
    }
}
