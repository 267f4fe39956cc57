// Opening, starting, ending and closing ports; the registry values.
#include <gtest/gtest.h>

#include "LangMonitor/status_thread.h"
#include "block_job_stream.h"
#include "monitor_fixture.h"
#include "platform/registry.h"

namespace {

using namespace luma::langmon::testing;

// Calls the monitor's port functions directly and checks return values, last errors, port flags
// and the traffic seen by the scripted device. The tests follow a port through its life: open,
// start a document, perhaps write, end the document, close. Some leave that path on purpose with
// bad handles, bad arguments, a missing printer or a thread that fails to start. The last group
// initialises the monitor again to see how it reads and repairs its registry values.
class PortOperations : public MonitorFixture {};

TEST_F(PortOperations, UsbPortsAreSixCharactersBeginningWithUsb) {
    struct {
        const char16_t* name;
        DWORD isUsb;
    } cases[] = {{u"USB001", 1}, {u"USB999", 1}, {u"USB0001", 0},
                 {u"usb001", 0}, {u"LPT1:", 0},  {u"USB01", 0}};
    for (auto& c : cases) {
        // The lower monitor can only open a port that has a device, so the same one is attached
        // under each name.
        luma::devices::AttachParallelDevice(c.name, device_);
        HANDLE port = Open(c.name);
        ASSERT_NE(port, nullptr);
        // Copies six characters for the failure message. The five-character names still have their
        // terminating zero in sixth place, so the copy stays inside the string.
        EXPECT_EQ(Port(port)->isUsb, c.isUsb) << std::string(c.name, c.name + 6);
        Close(port);
    }
}

// A port has one owner at a time. The open under another spelling must fail as well, or two
// handles would drive the same printer.
TEST_F(PortOperations, SecondOpenOfAPortIsBusyUntilItIsClosed) {
    HANDLE first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_EQ(Open(u"usb001"), nullptr);  // names compare without case
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    Close(first);
    HANDLE again = Open();
    EXPECT_NE(again, nullptr);
}

TEST_F(PortOperations, IncompleteLowerTableIsAnInvalidMonitor) {
    // Works on a copy, because LumaLptPortMonitor() returns the table that Open() passes in all
    // other tests. pfnOpenPortEx is called directly here since Open() can't pass another table.
    MONITOR lower = *LumaLptPortMonitor();
    lower.pfnReadPort = nullptr;
    HANDLE port = nullptr;
    std::u16string name = PortName();
    EXPECT_FALSE(table_->Monitor.pfnOpenPortEx(name.data(), nullptr, &port, &lower));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINT_MONITOR);
    EXPECT_FALSE(table_->Monitor.pfnOpenPortEx(name.data(), nullptr, &port, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINT_MONITOR);
}

TEST_F(PortOperations, LowerOpenFailureLeavesNothingBehind) {
    // Without a device the lower monitor's open fails, and its error has to come through to the
    // caller.
    luma::devices::DetachAllParallelDevices();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    luma::devices::AttachParallelDevice(PortName(), device_);
    EXPECT_NE(Open(), nullptr);  // not busy: the failed record is gone
}

TEST_F(PortOperations, BadHandlesAreRefused) {
    HANDLE port = Open();
    ASSERT_NE(port, nullptr);
    Close(port);
    int notAPort = 0x4F4A;
    // Covers a null handle, a handle that was valid until it was closed, and a pointer to memory
    // that never was a port.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), port, static_cast<HANDLE>(&notAPort)}) {
        DWORD n = 0;
        BYTE b = 0;
        // Each round ends with ERROR_INVALID_PARAMETER set, so without this the first check of the
        // next round could pass on the old value.
        SetLastError(0);
        EXPECT_FALSE(table_->Monitor.pfnWritePort(bad, &b, 1, &n));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(StartDoc(bad, 1));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_FALSE(table_->Monitor.pfnEndDocPort(bad));
        EXPECT_FALSE(table_->Monitor.pfnReadPort(bad, &b, 1, &n));
        EXPECT_FALSE(table_->Monitor.pfnClosePort(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(PortOperations, StartDocPortChecksItsArguments) {
    HANDLE port = Open();
    DWORD job = NewSpoolerJob();
    EXPECT_FALSE(StartDoc(port, job, 2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(
        table_->Monitor.pfnStartDocPort(port, const_cast<LPWSTR>(kPrinterName), job, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The document info is valid from here on, so the next two failures can only come from the
    // printer name: first an empty one, then one the spooler doesn't know.
    DOC_INFO_1W doc{};
    EXPECT_FALSE(table_->Monitor.pfnStartDocPort(port, const_cast<LPWSTR>(u""), job, 1,
                                                 reinterpret_cast<LPBYTE>(&doc)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(table_->Monitor.pfnStartDocPort(port, const_cast<LPWSTR>(u"No such printer"), job,
                                                 1, reinterpret_cast<LPBYTE>(&doc)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // A refused start must not leave a job record or the active flag, or the next StartDoc would
    // find the port busy.
    EXPECT_EQ(Port(port)->jobs, nullptr);
    EXPECT_FALSE(Port(port)->flags.Has(luma::langmon::kPortJobActive));
}

TEST_F(PortOperations, SecondStartDocDuringAJobIsBusy) {
    HANDLE port = Open();
    DWORD job = NewSpoolerJob();
    ASSERT_TRUE(StartDoc(port, job));
    // The refused start must not disturb the running job, which is then ended normally. After that
    // the port takes a new one.
    EXPECT_FALSE(StartDoc(port, NewSpoolerJob()));
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    EXPECT_TRUE(StartDoc(port, NewSpoolerJob()));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
}

TEST_F(PortOperations, JobWithoutDataIsEndedAtEndDocPort) {
    HANDLE port = Open();
    DWORD job = NewSpoolerJob();
    ASSERT_TRUE(StartDoc(port, job));
    EXPECT_TRUE(Port(port)->flags.Has(luma::langmon::kPortStatusCapable));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    // No write ever came, so EndDocPort itself has to report the job as finished and remove its
    // record.
    EXPECT_EQ(JobControl(job), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_EQ(Port(port)->jobs, nullptr);
    // The port status is cleared at the end of every job.
    auto log = PortLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().status, 0u);
    EXPECT_EQ(log.back().severity, 0u);
}

// Status is available only when the device ID names this model and the printer also answers a
// status request. A wrong model or a silent printer merely turns status off, while a missing ID
// also shows a box and marks the job for cancelling.
TEST_F(PortOperations, ModelCheckOutcomes) {
    struct {
        std::optional<std::string> id;
        bool answers;
        bool capable;
        bool notConnected;
    } cases[] = {
        {"MFG:VELDRAN;MDL:LUMETRA;CMD:X;", true, true, false},
        {"MFG:VELDRAN;MDL:LUMETRA;CMD:X;", false, false, false},  // no answer to the status request
        {"MFG:OTHER;MDL:OTHER;", true, false, false},
        {std::nullopt, true, false, true},
    };
    for (auto& c : cases) {
        device_->SetDeviceId(c.id);
        bool answers = c.answers;
        device_->SetScript(
            [answers](int) { return answers ? std::optional<Bytes>(ReadyReply()) : std::nullopt; });
        // Pushed in every round, but only the round without a device ID shows a box, as the count
        // of one after the loop confirms.
        responder_->Push(IDOK);
        HANDLE port = Open();
        DWORD job = NewSpoolerJob();
        ASSERT_TRUE(StartDoc(port, job));
        EXPECT_EQ(Port(port)->flags.Has(luma::langmon::kPortStatusCapable), c.capable);
        EXPECT_EQ(Port(port)->flags.Has(luma::langmon::kPortNoStatus), !c.capable);
        EXPECT_EQ(Port(port)->flags.Has(luma::langmon::kPortNotConnectedShown), c.notConnected);
        // The job record exists only between StartDoc and pfnEndDocPort, so it has to be examined
        // here.
        EXPECT_EQ(Port(port)->jobs->flags.Has(luma::langmon::kJobCancelJob), c.notConnected);
        EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
        Close(port);
    }
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Printer is not connected.");
    EXPECT_EQ(boxes[0].style, 0x12030u);
}

TEST_F(PortOperations, NoDeviceIdCancelsTheJobAtItsFirstWrite) {
    device_->SetDeviceId(std::nullopt);
    HANDLE port = Open();
    DWORD job = NewSpoolerJob();
    // Starting the document succeeds even without a printer. The offline status is reported now,
    // but the job is cancelled only when data comes.
    ASSERT_TRUE(StartDoc(port, job));
    auto log = PortLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].status, PORT_STATUS_OFFLINE);
    EXPECT_EQ(log[0].severity, 1u);
    Bytes stream = PageStream(8, 2, 1);
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    // The whole stream is reported as taken although the device gets none of it, so the spooler
    // has nothing left to offer again.
    EXPECT_EQ(r.written, stream.size());
    EXPECT_EQ(JobControl(job), std::vector<DWORD>{JOB_CONTROL_CANCEL});
    EXPECT_TRUE(device_->JobBytes().empty());
}

TEST_F(PortOperations, EcpIsNegotiatedOnLptOnly) {
    HANDLE usb = Open();
    ASSERT_TRUE(StartDoc(usb, NewSpoolerJob()));
    EXPECT_TRUE(device_->Negotiations().empty());
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(usb));

    // The same device now answers under both names, so its negotiation log goes on across the two
    // ports. It is still empty after the USB job.
    luma::devices::AttachParallelDevice(u"LPT1:", device_);
    HANDLE lpt = Open(u"LPT1:");
    std::uint64_t before = Now();
    ASSERT_TRUE(StartDoc(lpt, NewSpoolerJob()));
    auto n = device_->Negotiations();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].readMask, 0x0700);
    EXPECT_EQ(n[0].writeMask, 0x0700);
    // EcpNegoTime, then the model check's two pauses.
    EXPECT_EQ(Now() - before, 200u + 400u);
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(lpt));

    device_->SetEcp(false);
    ASSERT_TRUE(StartDoc(lpt, NewSpoolerJob()));
    n = device_->Negotiations();
    // The log is cumulative: one entry from the first LPT job and two from this one. Entry 1 is
    // the refused request, entry 2 the fallback that was accepted.
    ASSERT_EQ(n.size(), 3u);  // ECP refused, then nibble and compatibility
    EXPECT_EQ(n[2].readMask, 0x0004);
    EXPECT_EQ(n[2].writeMask, 0x0001);
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(lpt));
}

TEST_F(PortOperations, EndDocPortAsksForTheDeviceIdAgainOnLptOnly) {
    luma::devices::AttachParallelDevice(u"LPT1:", device_);
    HANDLE lpt = Open(u"LPT1:");
    ASSERT_TRUE(StartDoc(lpt, NewSpoolerJob()));
    // Read after StartDoc, whose model check asks for the ID as well, so that the difference shows
    // EndDocPort's query alone.
    int queries = device_->DeviceIdQueries();
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(lpt));
    EXPECT_EQ(device_->DeviceIdQueries(), queries + 1);

    HANDLE usb = Open();
    ASSERT_TRUE(StartDoc(usb, NewSpoolerJob()));
    queries = device_->DeviceIdQueries();
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(usb));
    EXPECT_EQ(device_->DeviceIdQueries(), queries);
}

// Takes the place of the thread creation call and fails the way it does when memory runs out: a
// null handle and the last error set.
HANDLE FailingThreadCreator(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                            LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST_F(PortOperations, StatusThreadThatCannotStartLeavesTheJobWithoutStatus) {
    // Has to be in place before StartDoc, which is where the status thread would be started.
    luma::langmon::SetThreadCreator(&FailingThreadCreator);
    HANDLE port = Open();
    ASSERT_NE(port, nullptr);
    DWORD job = NewSpoolerJob();
    ASSERT_TRUE(StartDoc(port, job));
    EXPECT_FALSE(Port(port)->flags.Has(luma::langmon::kPortStatusCapable));
    EXPECT_TRUE(Port(port)->flags.Has(luma::langmon::kPortNoStatus));
    // The run flag must not stay set after the failure, or the port would seem to have a thread
    // that doesn't exist.
    EXPECT_FALSE(Port(port)->flags.Has(luma::langmon::kPortThreadRun));
    Bytes stream = PageStream(8, 2, 1);
    EXPECT_TRUE(Spool(port, stream));
    EXPECT_EQ(device_->JobBytes(), stream);  // plain print command, nothing dropped
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    // The hook is not part of the fixture and TearDown doesn't restore it, so it is put back here
    // for the tests that follow.
    luma::langmon::SetThreadCreator(nullptr);
    EXPECT_TRUE(PortLog().back().status == 0);
}

TEST_F(PortOperations, MemoryQueryWaitsForTheTokenAndStartsTheThread) {
    HANDLE port = Open();
    ASSERT_TRUE(StartDoc(port, NewSpoolerJob()));
    ASSERT_TRUE(table_->Monitor.pfnEndDocPort(port));
    // Ending the job has stopped the thread, so the flag found after the query can only come from
    // the query itself.
    EXPECT_FALSE(Port(port)->flags.Has(luma::langmon::kPortThreadRun));
    DWORD returned = 7;
    // An arbitrary marker. The accepted query also returns FALSE, but leaves the last error alone,
    // which tells it apart from the unknown name below that sets ERROR_INVALID_PARAMETER.
    SetLastError(12345);
    EXPECT_FALSE(table_->Monitor.pfnGetPrinterDataFromPort(
        port, 0, const_cast<LPWSTR>(u"installed memory"), nullptr, 0, nullptr, 0, &returned));
    EXPECT_EQ(GetLastError(), 12345u);
    EXPECT_TRUE(Port(port)->flags.Has(luma::langmon::kPortThreadRun));
    EXPECT_FALSE(table_->Monitor.pfnGetPrinterDataFromPort(
        port, 0, const_cast<LPWSTR>(u"Free Memory"), nullptr, 0, nullptr, 0, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PortOperations, ControlCodesPassToTheLowerMonitor) {
    HANDLE port = Open();
    char id[64] = {};
    DWORD returned = 0;
    // A control code other than 0 goes down to the port monitor, even with no document started.
    // The buffer receives plain bytes in spite of its type, and the 30 returned are the ID without
    // the two-byte length the device puts before it.
    ASSERT_TRUE(table_->Monitor.pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr,
                                                          nullptr, 0, reinterpret_cast<LPWSTR>(id),
                                                          sizeof id, &returned));
    EXPECT_EQ(std::string(id, returned), "MFG:VELDRAN;MDL:LUMETRA;CMD:X;");
}

class Registry : public MonitorFixture {};

// SetUp has already initialised the monitor on an empty registry, so the defaults must be there
// before the test stores anything. A value of the wrong type is not merely ignored: the default is
// used and also written over it.
TEST_F(Registry, DefaultsAreWrittenBackAndStoredValuesRead) {
    auto& reg = luma::registry::Registry::Instance();
    EXPECT_EQ(reg.GetDword(kMonitorKey, u"EcpNegoTime"), 200u);
    EXPECT_EQ(reg.GetDword(kMonitorKey, u"ReadTimeout"), 60000u);
    EXPECT_EQ(reg.GetDword(kMonitorKey, u"WriteTimeout"), 10000u);

    reg.SetDword(kMonitorKey, u"ReadTimeout", 5000);
    reg.SetString(kMonitorKey, u"WriteTimeout", u"not a number");
    // Settings are read during initialisation, so changed registry values count only after another
    // call.
    ASSERT_NE(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(kMonitorKey)), nullptr);
    EXPECT_EQ(luma::langmon::Settings().readTimeout, 5000u);
    EXPECT_EQ(luma::langmon::Settings().writeTimeout, 10000u);
    EXPECT_EQ(reg.GetDword(kMonitorKey, u"WriteTimeout"), 10000u);
    // Settings() still holds 5000 here, so the default is stored and read in again.
    reg.SetDword(kMonitorKey, u"ReadTimeout", 60000);
    ASSERT_NE(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(kMonitorKey)), nullptr);
}

TEST_F(Registry, MissingKeyOrRegistryErrorGivesNoTable) {
    EXPECT_EQ(luma::langmon::InitializeLanguageMonitor(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(u"")), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const char16_t* fresh = u"SYSTEM\\Locked\\Monitor";
    // Access is denied on the parent key, which has to stop the monitor's key below it from being
    // created. Once it is lifted the same call succeeds, so the failed attempt leaves nothing that
    // blocks a later one.
    luma::registry::Registry::Instance().SetAccessDenied(u"SYSTEM\\Locked", true);
    EXPECT_EQ(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(fresh)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    luma::registry::Registry::Instance().SetAccessDenied(u"SYSTEM\\Locked", false);
    EXPECT_NE(luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(fresh)), nullptr);
}

}  // namespace
