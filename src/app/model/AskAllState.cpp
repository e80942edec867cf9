/*
 * Reads the stored question history once, at construction, and names the file it is kept in.
 */
#include "app/model/AskAllState.h"

#include "base/JsonReader.h"

#include <QFile>

using namespace Qt::StringLiterals;

AskAllState::AskAllState(const QString& dataRoot, QObject* parent) : QObject(parent)
{
    QFile file(fileURL(dataRoot));
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        // A parse error throws before the assignment, so entries_ stays empty.
        entries_ = Json::parseArray(file.readAll());
    } catch (const Json::DecodeError&) {
        // An unreadable history counts as none.
    }
}

QString AskAllState::fileURL(const QString& dataRoot) { return dataRoot + u"/ask-all.json"_s; }
