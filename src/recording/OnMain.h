#pragma once

#include <QCoreApplication>
#include <QPointer>

// Runs `work` on the main thread later, if the object still exists then.
template <class Owner, class Work>
void onMain(const QPointer<Owner>& self, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, work = std::move(work)] {
            if (self)
                work(*self);
        },
        Qt::QueuedConnection);
}
