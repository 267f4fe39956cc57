// The port's settings dialog behind ConfigurePort and the monitor removal
// behind DeletePort with Ctrl, driven through the window model as a person
// would, and the values the next job reads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "job_fixture.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/language.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/services/keyboard_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/text.h"
#include "platform/ui_automation.h"
#include "platform/window.h"
#include "portmon/monitor_entry.h"
#include "resources/lumaport_ids.h"
#include "tests/support/scsi_job_stream.h"

namespace luma::portmon::testing {
namespace {

namespace windows = luma::windows;

constexpr int kTimeOutBox = ids::port_config_dialog::kTimeOutBox;
constexpr int kSeconds = ids::port_config_dialog::kSecondsEdit;

// One step each time the model is at rest; then it closes what is open.
class Steps : public windows::InputSource {
  public:
    explicit Steps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    // The index moves on before the step runs, so a step that brings the model to rest again from
    // within continues with the next step and does not repeat itself. False means that no steps
    // are left.
    bool Idle() override {
        if (next_ >= steps_.size()) return false;
        steps_[next_++]();
        return true;
    }
    bool Done() const { return next_ >= steps_.size(); }

  private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// The window is a static copy, so the returned pointer holds only until the next Find, and it
// shows the state at the time of the call. A control that is not in the topmost window gives null.
const windows::ControlState* Find(int id) {
    static windows::WindowState window;
    window = windows::Topmost();
    for (const auto& c : window.controls)
        if (c.id == id) return &c;
    return nullptr;
}

void Click(int id) {
    std::string error;
    EXPECT_TRUE(windows::Click(id, &error)) << error;
}
// Focus comes first because typing goes to the focused control. The text has to take the place of
// the old value: typing 5 over a shown 90 must store 5, not 905.
void TypeInto(int id, std::u16string_view text) {
    std::string error;
    EXPECT_TRUE(windows::Focus(id, &error)) << error;
    EXPECT_TRUE(windows::Type(text, &error)) << error;
}

class PortConfigDialogTest : public JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // The base fixture comes first, then the window model and the language; TearDown undoes
        // them in the opposite order.
        windows::ResetForTests();
        LumaSetUiLanguage(LANG_ID_ENGLISH);
    }
    void TearDown() override {
        windows::ResetForTests();
        LumaSetUiLanguage(0);
        JobTest::TearDown();
    }
    // Runs ConfigurePort with the steps as its only input and returns its answer. The steps stay
    // shared here, so that after the dialog has closed Done can tell whether it closed too early.
    // An empty list is done from the start, which suits a call that should show no dialog.
    BOOL Configure(std::vector<std::function<void()>> steps) {
        auto source = std::make_shared<Steps>(std::move(steps));
        windows::SetInputSource(source);
        // ConfigurePort takes a writable name, so it gets a copy of kPort.
        std::u16string name = kPort;
        const BOOL answer = ConfigurePort(nullptr, nullptr, name.data());
        windows::SetInputSource(nullptr);
        EXPECT_TRUE(source->Done()) << "the dialog closed before every step ran";
        return answer;
    }
    // The port's key must exist already. A value that is not there is no error, since the result
    // of the delete is ignored.
    void Forget(const char16_t* name) const {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortKey(kPort).c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
    // A missing key and a missing value both give nullopt, so a test can tell "never written" from
    // a stored 0.
    std::optional<DWORD> Stored(const char16_t* name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortKey(kPort).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        DWORD value = 0;
        DWORD size = sizeof value;
        const bool found =
            RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                             &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found ? std::optional<DWORD>(value) : std::nullopt;
    }
};

// Walks the tick box off and on again and then cancels. Each click ends its step, because its
// effect on the seconds box is checked only when the model is at rest again. ConfigurePort answers
// TRUE for a cancelled dialog too.
TEST_F(PortConfigDialogTest, APortWithoutValuesShowsTheTimeOutOnWith180Seconds) {
    EXPECT_TRUE(Configure({[] {
                               auto window = windows::Topmost();
                               EXPECT_EQ(window.templateId, 110);
                               EXPECT_EQ(window.caption, u"Setting - LUMETRA(1:0:4)");
                               // The pointer is checked once here; the lines and steps after it
                               // use Find's result directly.
                               ASSERT_NE(Find(kTimeOutBox), nullptr);
                               EXPECT_TRUE(Find(kTimeOutBox)->checked);
                               EXPECT_EQ(Find(kSeconds)->text, u"180");
                               EXPECT_TRUE(Find(kSeconds)->enabled);
                               Click(kTimeOutBox);
                           },
                           [] {
                               EXPECT_FALSE(Find(kSeconds)->enabled);
                               Click(kTimeOutBox);
                           },
                           [] {
                               EXPECT_TRUE(Find(kSeconds)->enabled);
                               Click(IDCANCEL);
                           }}));
    EXPECT_FALSE(Stored(u"TimeOutSec"));  // Cancel writes nothing
    EXPECT_FALSE(Stored(u"EnableTimeOut"));
}

// 32000 is the largest value taken. Above it, OK is refused while the time-out is on (kept), and
// 180 is stored when it is off. The long inputs catch a number cut to 32 bits: 4294967356 is 2^32
// + 60 and would pass as 60 seconds, and 2147483648 is one more than a signed 32-bit number holds.
TEST_F(PortConfigDialogTest, SecondsOutOfRangeBeepWithTheTimeOutOnAndBecome180WithItOff) {
    const struct {
        const char16_t* seconds;
        bool untick;
        bool kept;
        DWORD enabled, stored;
    } cases[] = {{u"32000", false, false, 1, 32000},
                 {u"32001", false, true, 0, 0},
                 {u"40000", false, true, 0, 0},
                 {u"32001", true, false, 0, 180},
                 {u"40000", true, false, 0, 180},
                 {u"25", true, false, 0, 25},
                 // Beyond what a 32-bit number holds: out of range, never 0 seconds.
                 {u"2147483648", false, true, 0, 0},
                 {u"4294967356", false, true, 0, 0},
                 {u"99999999999999", false, true, 0, 0},
                 {u"4294967356", true, false, 0, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.seconds) + (c.untick ? " off" : " on"));
        // Every case starts without stored values; otherwise the 32000 saved by the first case
        // would still be there when the next one expects nothing written.
        Forget(u"TimeOutSec");
        Forget(u"EnableTimeOut");
        windows::ResetBeeps();
        std::vector<std::function<void()>> steps = {[&] { TypeInto(kSeconds, c.seconds); }};
        // Unticking comes after the typing, because the seconds box is disabled once the time-out
        // is off.
        if (c.untick) steps.push_back([] { Click(kTimeOutBox); });
        steps.push_back([] { Click(IDOK); });
        // A refused OK leaves the dialog open, so these cases need one more step, which looks at
        // the refusal and then closes the dialog with Cancel.
        if (c.kept)
            steps.push_back([&] {
                EXPECT_EQ(windows::Topmost().templateId, 110);
                EXPECT_EQ(windows::Beeps(), 1);
                EXPECT_EQ(windows::BeepTypes(), std::vector<UINT>{MB_ICONQUESTION});
                EXPECT_TRUE(Find(kSeconds)->focused);
                EXPECT_EQ(Find(kSeconds)->selStart, 0) << "the refused text is selected";
                // For "32001" the selection runs from 0 to 5, the whole text, so that typing
                // replaces it.
                EXPECT_EQ(Find(kSeconds)->selEnd,
                          static_cast<int>(std::u16string_view(c.seconds).size()));
                Click(IDCANCEL);
            });
        // TRUE is expected for saved and cancelled dialogs alike; only the registry tells them
        // apart.
        EXPECT_TRUE(Configure(steps));
        if (c.kept) {
            EXPECT_FALSE(Stored(u"TimeOutSec"));
        } else {
            EXPECT_EQ(Stored(u"EnableTimeOut"), c.untick ? 0u : 1u);
            EXPECT_EQ(Stored(u"TimeOutSec"), c.stored);
        }
    }
}

TEST_F(PortConfigDialogTest, TheDialogComesToTheFrontOverTheWindowThatOpenedIt) {
    // The spooler's window in front of it; the dialog, shown from the
    // background, brings itself forward, its OK button focused.
    HWND spooler = CreateWindowExW(0, u"#32770", u"Printers", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                   nullptr, nullptr, nullptr, nullptr);
    // The other window must really hold the foreground first, or the dialog's coming forward would
    // prove nothing.
    ASSERT_TRUE(SetForegroundWindow(spooler));
    auto source = std::make_shared<Steps>(std::vector<std::function<void()>>{[&] {
        const auto window = windows::Topmost();
        EXPECT_EQ(window.templateId, 110);
        EXPECT_TRUE(window.foreground);
        EXPECT_EQ(GetForegroundWindow(), window.window);
        EXPECT_TRUE(Find(IDOK)->focused);
        Click(IDCANCEL);
    }});
    windows::SetInputSource(source);
    std::u16string name = kPort;
    EXPECT_TRUE(ConfigurePort(nullptr, spooler, name.data()));
    windows::SetInputSource(nullptr);
    EXPECT_TRUE(source->Done());
    // The foreground is expected to be empty now; it does not go back to the spooler's window by
    // itself.
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "the dialog has gone";
    DestroyWindow(spooler);
}

// Links the dialog to the job: the value typed here is the one that the port's time-out uses,
// since the dialog is finished before Open.
TEST_F(PortConfigDialogTest, StoredValuesAreShownAndTheNextJobUsesThem) {
    registry::Registry::Instance().SetDword(PortKey(kPort), u"TimeOutSec", 90);
    EXPECT_TRUE(Configure({[] {
                               EXPECT_EQ(Find(kSeconds)->text, u"90");
                               TypeInto(kSeconds, u"5");
                           },
                           [] { Click(IDOK); }}));
    EXPECT_EQ(Stored(u"TimeOutSec"), 5u);
    // A printer that stays busy: the job gives up after the 5 seconds chosen.
    device->busyModeSenses = 1 << 30;
    Open();
    const std::uint64_t start = clock::Clock::Instance().Now();
    JobStream stream;
    stream.Header(HeaderRecord{}).Window(1, 0, 0, 8, 2).EndOfPage().Print().Raw({0x00});
    EXPECT_FALSE(Deliver(stream.Bytes()));
    ASSERT_EQ(Shown().size(), 1u);
    // The printer is polled every 2 seconds and the time-out needs more than 5000 ms: the poll at
    // 4 s is too early, the one at 6 s is past it. Its settled read adds 50 ms.
    EXPECT_EQ(Shown()[0].tick - start, 6000u + 50u);
}

// Ctrl makes ConfigurePort succeed at once. Without steps, no input could close a dialog that did
// appear.
TEST_F(PortConfigDialogTest, WithCtrlHeldNothingIsShown) {
    keyboard::KeyHeld ctrl(VK_CONTROL);
    EXPECT_TRUE(Configure({}));
    EXPECT_EQ(windows::OpenWindows().size(), 0u);
}

// With Ctrl held, DeletePort removes the whole monitor, not just one port, after a Yes to the
// question. The second box only reports the result.
TEST_F(PortConfigDialogTest, DeletePortWithCtrlAsksAndRemovesTheMonitorKey) {
    std::vector<windows::WindowState> boxes;
    auto source = std::make_shared<Steps>(
        std::vector<std::function<void()>>{[&] {
                                               boxes.push_back(windows::Topmost());
                                               EXPECT_TRUE(windows::AnswerMessageBox(IDYES));
                                           },
                                           [&] {
                                               boxes.push_back(windows::Topmost());
                                               EXPECT_TRUE(windows::AnswerMessageBox(IDOK));
                                           }});
    windows::SetInputSource(source);
    BOOL removed = FALSE;
    {
        // Ctrl counts as held only inside this block, so it is released before the checks.
        keyboard::KeyHeld ctrl(VK_CONTROL);
        std::u16string name = kPort;
        removed = DeletePort(nullptr, nullptr, name.data());
    }
    windows::SetInputSource(nullptr);
    EXPECT_TRUE(removed);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Do you delete the port monitor?");
    EXPECT_EQ(boxes[0].caption, u"VELDRAN LUMET SCSI Print Monitor");
    // 0x10024 is Yes and No (0x4), the question icon (0x20) and set-foreground (0x10000). The
    // second box's 0x10030 has OK alone and the exclamation icon.
    EXPECT_EQ(boxes[0].style, 0x10024u);
    EXPECT_EQ(boxes[1].text, u"The port monitor is deleted.\nRestart Windows.");
    EXPECT_EQ(boxes[1].style, 0x10030u);
    HKEY key = nullptr;
    // The monitor's own key must be gone, and with it the port settings stored below it.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace luma::portmon::testing
