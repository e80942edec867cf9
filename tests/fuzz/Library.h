#pragma once

// The recordings library the store-based harnesses read from: one recording folder
// in the scratch folder, and records for seeds.

#include "Fuzz.h"

#include "base/JsonReader.h"
#include "library/SessionStore.h"

namespace FuzzLibrary {

inline const QString id = QStringLiteral("2025-05-01_140307");

inline SessionStore& store()
{
    static SessionStore s(Fuzz::path(QStringLiteral("library/") + id + QStringLiteral("/")).chopped(id.size() + 1));
    return s;
}

// Whether the bytes are JSON at all. A store's reader of a JSON file refuses anything else
// before it looks further, so such inputs are not written to a file: most of what the
// fuzzer makes is not JSON, and the file work would take most of the run.
inline bool isJson(QByteArrayView data)
{
    QJsonParseError error{};
    Json::document(data.toByteArray(), &error);
    return error.error == QJsonParseError::NoError;
}

// A file of the recording, written with `data`; its path.
inline QString put(const QString& name, QByteArrayView data)
{
    const QString file = store().file(name, id);
    Fuzz::writeBytes(file, data);
    return file;
}

// Seconds a transcript shows, as seeds use them.
inline const double times[] = {0, 1.5, 12.25, 3599.999, 3723.0};

}  // namespace FuzzLibrary
