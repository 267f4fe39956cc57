/*
 * Chooses who answers the printer's message boxes by setting the responder of the one shared
 * MessageBoxes instance, so a later call replaces the earlier choice. The automatic responder also
 * prints each message with its answer on standard error.
 */
#include "host/core/message_answers.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "platform/services/message_box_service.h"
#include "platform/services/text.h"

namespace luma::host {

void UsePrinterMessageAnswers(const std::string& onError) {
    auto& boxes = luma::msgbox::MessageBoxes::Instance();
    if (onError.empty() && isatty(STDIN_FILENO)) {
        boxes.SetResponder(nullptr);  // the terminal prompt
        return;
    }
    // Every other word, and an empty choice without a terminal, counts as cancel.
    const bool retry = onError == "retry";
    boxes.SetResponder(std::make_shared<luma::msgbox::FunctionResponder>(
        [retry](const luma::msgbox::MessageBoxRecord& box) {
            const std::vector<int> buttons = luma::msgbox::ButtonsOf(box.style);
            const bool offersRetry =
                std::find(buttons.begin(), buttons.end(), IDRETRY) != buttons.end();
            std::cerr << "lumetra: printer: " << luma::ToUtf8(box.text) << " -> "
                      << (retry && offersRetry ? "retry" : "cancel") << "\n";
            // Retry is returned only if the box has that button; otherwise the answer follows from
            // the box's style.
            return retry && offersRetry ? IDRETRY : luma::msgbox::CloseAnswerOf(box.style);
        }));
}

}  // namespace luma::host
