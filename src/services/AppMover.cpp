/*
 * Answers false unconditionally: no check is made and nothing is touched.
 */
#include "services/AppMover.h"

namespace AppMover {

bool offerMove() { return false; }

}  // namespace AppMover
