#include "host/core/write_wait_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"

namespace luma::host {
namespace {

// Writes that wait on the virtual clock (a sleep stands for the monitor's
// polls): the notices they get, and the ones they do not.
TEST(WriteWaitWatch, TellsAWaitAtTwoFourEightSecondsAndNothingAfterItsEnd) {
    clock::Clock::Instance().UseVirtualClock(0);
    std::vector<std::uint64_t> notices;
    {
        clock::ParticipantScope participant;
        WriteWaitWatch watch([&](std::uint64_t waitedMs) { notices.push_back(waitedMs); });
        watch.WriteStarted();
        Sleep(10000);
        watch.WriteEnded();
        Sleep(20000);  // between writes nothing is waiting
        // Ending at the moment of the first notice, in every run without it.
        watch.WriteStarted();
        Sleep(2000);
        watch.WriteEnded();
        // While a person answers a message the printer keeps nobody waiting.
        msgbox::MessageBoxes::Instance().SetResponder(
            std::make_shared<msgbox::FunctionResponder>([](const msgbox::MessageBoxRecord&) {
                Sleep(5000);
                return IDOK;
            }));
        watch.WriteStarted();
        MessageBoxW(nullptr, u"Paper empty.", u"LUMETRA", MB_OK);
        Sleep(4000);
        watch.WriteEnded();
        msgbox::MessageBoxes::Instance().SetResponder(nullptr);
    }
    clock::Clock::Instance().UseRealClock();
    EXPECT_EQ(notices, (std::vector<std::uint64_t>{2000, 4000, 8000, 8000}));
}

}  // namespace
}  // namespace luma::host
