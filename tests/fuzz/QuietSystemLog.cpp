// The harnesses feed the readers millions of faulty files: what the app logs of them
// stays in the harness's own log file, out of the system's journal.
#include "platform/system/SystemLog.h"

namespace SystemLog {

void write(const QString&, const QString&, Level, const QString&) {}

}  // namespace SystemLog
