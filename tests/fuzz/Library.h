#pragma once

// The recordings library the store-based harnesses read from: one recording folder
// in the scratch folder, and records for seeds.

#include "Fuzz.h"

#include "library/SessionStore.h"

namespace FuzzLibrary {

inline const QString id = QStringLiteral("2025-05-01_140307");

inline SessionStore& store()
{
    static SessionStore s(Fuzz::path(QStringLiteral("library/") + id + QStringLiteral("/")).chopped(id.size() + 1));
    return s;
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
