#pragma once

// Prompts compared with golden files, byte for byte. ORLATCH_UPDATE_GOLDEN=1
// writes the actual text instead (then read the diff before keeping it).

#include <QFile>
#include <QString>

#include "support/Testing.h"

inline void expectGolden(const QString& name, const QString& actual)
{
    const QString path = QStringLiteral(ORLATCH_GOLDEN_DIR "/") + name;
    if (qEnvironmentVariableIsSet("ORLATCH_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(actual.toUtf8());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual, QString::fromUtf8(file.readAll())) << "golden " << name.toStdString();
}
