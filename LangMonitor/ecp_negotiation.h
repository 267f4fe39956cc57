// IEEE 1284 mode negotiation through the lower monitor's control codes.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// Asks for the ECP modes; true when the printer took an ECP mode both ways.
// Otherwise falls back to nibble and compatibility mode and returns false.
bool NegotiateEcp(LangPort* port);
// Nibble reads and compatibility writes; the outcome is not looked at.
void NegotiateNibble(LangPort* port);

}  // namespace luma::langmon
