#pragma once

#include <QString>
#include <QStringList>

// Facts about this machine for the log's first line.
namespace MachineInfo {

// The distribution and kernel, e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
QString systemRelease();
// The hardware's own name (DMI vendor and product, or the device tree's model);
// the processor architecture when the firmware names nothing.
QString machineModel();
// The machine's physical memory in bytes, 0 when the system does not say.
qint64 physicalMemoryBytes();
// The user's preferred interface languages, most preferred first (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
QStringList preferredLanguages();

}  // namespace MachineInfo
