/*
 * Empty bodies: here opening scans nothing and pumping dispatches nothing.
 */
#include "scan/tovlin_doc.h"

namespace tovlin {

void CTovlinDoc::OnFileOpen() {}

void CTovlinDoc::PumpWaitingMessages() {}

}  // namespace tovlin
