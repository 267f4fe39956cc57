// Who answers the printer's messages while the host delivers a job: a person
// at the terminal, or, without one, the answer that --on-error chose.
#pragma once

#include <string>

namespace luma::host {

// "retry" answers Retry where the box offers it; "cancel" (and no choice
// without a terminal) cancels. On a terminal with no choice, the person is asked.
void UsePrinterMessageAnswers(const std::string& onError);

}  // namespace luma::host
