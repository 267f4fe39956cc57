/*
 * Turns the outcome of a SCSI command into a message id and that into an answer. ReportError picks
 * the id from the error class, using platformError or the sense code where the class alone is not
 * enough. ReportMessage stores the id and hands it to the transport's sink, a role
 * ShowPrinterMessage can fill.
 */
#include "portmon/printer_messages.h"

#include "platform/error.h"
#include "platform/msgbox.h"
#include "portmon/module_strings.h"

namespace luma::portmon {
namespace {

struct SenseRange {
    std::uint16_t first;
    std::uint16_t last;
    DWORD messageId;
};

constexpr SenseRange kSenseMessages[] = {
    {0x9000, 0x9003, 1011}, {0x9004, 0x9004, 1012}, {0x9101, 0x9101, 1013}, {0x9102, 0x9102, 1009},
    {0x9103, 0x9103, 1023}, {0x9104, 0x9104, 1014}, {0x9105, 0x9105, 1022}, {0x9201, 0x9201, 1015},
    {0x9202, 0x9202, 1010}, {0x9203, 0x9204, 1016}, {0x9205, 0x9206, 1017}, {0x9207, 0x9207, 1018},
    {0x9301, 0x9301, 1019}, {0x9302, 0x9302, 1020}, {0x9501, 0x9501, 1021},
};

}  // namespace

DWORD MessageForSenseCode(std::uint16_t senseCode) {
    if (senseCode == 0) return 0;
    // Both ends belong to a range: 0x9204 lies in 0x9203 to 0x9204 and gives 1016, while 0x9208
    // lies in none and gives 1007.
    for (const SenseRange& range : kSenseMessages)
        if (senseCode >= range.first && senseCode <= range.last) return range.messageId;
    return message::kSomethingWrong;
}

UINT MessageBoxStyleFor(DWORD messageId) {
    const UINT buttons = messageId <= message::kLastOkOnly ? MB_OK : MB_RETRYCANCEL;
    return MB_TASKMODAL | MB_SETFOREGROUND | MB_ICONEXCLAMATION | buttons;
}

DWORD ShowPrinterMessage(DWORD messageId) {
    if (messageId == message::kTemperatureHigh) return kAnswerWaitSilently;
    const std::u16string text = LoadModuleString(messageId).value_or(u"");
    const int answer = MessageBoxW(nullptr, text.c_str(), nullptr, MessageBoxStyleFor(messageId));
    return answer == IDRETRY ? kAnswerRetry : kAnswerCancel;
}

DWORD ReportMessage(ScsiTransport& transport, DWORD messageId) {
    transport.messageId = messageId;
    // Without a sink the answer is Cancel, which ends the retry loop in WaitReady.
    return transport.messageSink ? transport.messageSink(messageId) : kAnswerCancel;
}

DWORD ReportError(ScsiTransport& transport, ScsiErrorClass errorClass) {
    DWORD id = message::kSomethingWrong;
    switch (errorClass) {
        case ScsiErrorClass::Failed:
            // Failed can still carry ERROR_NOT_READY: ExecuteCommand keeps the error of a failed
            // open without classifying it.
            id = transport.platformError == ERROR_NOT_READY ? message::kNotConnectedRetry
                                                            : message::kInvalidParameter;
            break;
        case ScsiErrorClass::CheckCondition:
            id = MessageForSenseCode(transport.SenseCode());
            // Leaves before ReportMessage, so the transport's messageId stays as it was.
            if (id == 0) return kAnswerNone;
            break;
        case ScsiErrorClass::NotReady:
            id = message::kNotConnectedRetry;
            break;
        case ScsiErrorClass::NoDevice:
            id = message::kNotConnected;
            break;
        default:
            break;
    }
    return ReportMessage(transport, id);
}

}  // namespace luma::portmon
