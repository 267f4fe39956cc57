// The udev rule (packaging/60-lumetra.rules) against the identities the
// simulated printers answer. Each printer's device node is laid out in a fake
// sysfs as the kernel shows it (the SCSI device's INQUIRY fields, the usblp
// interface's IEEE 1284 device ID), and `udevadm test` runs on it in a mount
// namespace of its own (udev_in_namespace.sh), beside the system's own rules;
// the node's group and mode are read back in there. Needs root (for the
// namespace) and udevadm (Debian's udev).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/lpt_printer.h"
#include "sim/scenario.h"
#include "sim/scsi_printer.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace luma::packaging {
namespace {

namespace fs = std::filesystem;
using luma::testing::RunProgram;
using luma::testing::ShellQuote;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

// A symlink, relative as sysfs makes them.
void Link(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    fs::create_symlink(fs::relative(target, link.parent_path()), link);
}

// A character device's node as the kernel shows it: a folder under its
// parent device with the node's numbers, linked to its class and its parent,
// and its entry in /sys/class.
struct DeviceNode {
    std::string className;   // scsi_generic, usbmisc
    std::string kernelName;  // sg3, lp0
    std::string devName;     // under /dev
    int major = 0;
    int minor = 0;
};

void LayOutNode(const fs::path& sys, const fs::path& parent, const DeviceNode& node) {
    const fs::path folder = parent / node.className / node.kernelName;
    const std::string numbers = std::to_string(node.major) + ":" + std::to_string(node.minor);
    WriteFile(folder / "uevent", "MAJOR=" + std::to_string(node.major) +
                                     "\nMINOR=" + std::to_string(node.minor) +
                                     "\nDEVNAME=" + node.devName + "\n");
    WriteFile(folder / "dev", numbers + "\n");
    Link(folder / "subsystem", sys / "class" / node.className);
    Link(folder / "device", parent);
    Link(sys / "class" / node.className / node.kernelName, folder);
}

// The SCSI device at 1:0:4:0 with its generic node sg3, from the printer's
// answer to INQUIRY.
DeviceNode LayOutScsiPrinter(const fs::path& sys, const sim::ScsiScenario& scenario) {
    sim::ScsiPrinter printer(scenario);
    const std::array<std::uint8_t, 6> cdb{0x12, 0, 0, 0, 36, 0};
    std::array<std::uint8_t, 36> inquiry{};
    const auto outcome = printer.Execute(cdb, devices::ScsiDataDirection::In, inquiry);
    EXPECT_EQ(outcome.bytesTransferred, inquiry.size());
    const auto text = [&](std::size_t at, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(inquiry.data()) + at, size) + "\n";
    };
    const fs::path device = sys / "devices/fake/host1/target1:0:4/1:0:4:0";
    WriteFile(device / "uevent", "DEVTYPE=scsi_device\n");
    WriteFile(device / "type", std::to_string(inquiry[0] & 0x1F) + "\n");
    WriteFile(device / "vendor", text(8, 8));
    WriteFile(device / "model", text(16, 16));
    Link(device / "subsystem", sys / "bus/scsi");
    const DeviceNode node{"scsi_generic", "sg3", "sg3", 21, 3};
    LayOutNode(sys, device, node);
    return node;
}

// The USB printer's interface 1-1:1.0 with its usblp node lp0; usblp shows
// the device ID without its two length bytes.
DeviceNode LayOutUsbPrinter(const fs::path& sys, const sim::LptScenario& scenario) {
    sim::LptPrinter printer(scenario);
    const auto id = printer.DeviceId();
    const std::string idText = id && id->size() > 2 ? std::string(id->begin() + 2, id->end()) : "";
    const fs::path usbDevice = sys / "devices/fake/usb1/1-1";
    const fs::path interface = usbDevice / "1-1:1.0";
    WriteFile(usbDevice / "uevent", "DEVTYPE=usb_device\n");
    Link(usbDevice / "subsystem", sys / "bus/usb");
    WriteFile(interface / "uevent", "DEVTYPE=usb_interface\nINTERFACE=7/1/2\n");
    WriteFile(interface / "bInterfaceClass", "07\n");
    WriteFile(interface / "ieee1284_id", idText);
    Link(interface / "subsystem", sys / "bus/usb");
    const DeviceNode node{"usbmisc", "lp0", "usb/lp0", 180, 0};
    LayOutNode(sys, interface, node);
    return node;
}

// The value of KEY in udevadm's KEY=value lines; empty when it is not set.
std::string Property(const std::string& properties, const std::string& key) {
    std::istringstream lines(properties);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

struct RuleCase {
    const char* scenario;  // a file of sim/scenarios
    bool scsi;
    const char* group;  // of the node after the rules ran
    const char* mode;
    bool wantsService;  // SYSTEMD_WANTS names lumetra-app.service
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.scenario; }

// What udev made of a node: its group and mode, and the properties it set.
struct Outcome {
    std::string groupAndMode;
    std::string properties;
};

class UdevRuleTest : public ::testing::TestWithParam<RuleCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace of its own";
        if (RunProgram("udevadm", "--version").exitCode != 0)
            GTEST_SKIP() << "needs udevadm (Debian's udev)";
        if (RunProgram("unshare", "--mount true").exitCode != 0)
            GTEST_SKIP() << "mount namespaces are not allowed here";
    }

    Outcome Run(const fs::path& folder, const DeviceNode& node) {
        const fs::path log = folder / "udevadm.log";
        const std::string arguments = ShellQuote((folder / "sys").string()) + " " +
                                      ShellQuote(LUMA_UDEV_RULE) + " " + node.className + "/" +
                                      node.kernelName + " " + node.devName + " " +
                                      std::to_string(node.major) + " " +
                                      std::to_string(node.minor) + " " + ShellQuote(log.string());
        const auto run = RunProgram(
            "unshare", "--mount sh " + ShellQuote(LUMA_UDEV_IN_NAMESPACE) + " " + arguments);
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(run.exitCode, 0) << run.err << text;
        Outcome outcome;
        outcome.groupAndMode = run.out.substr(0, run.out.find('\n'));
        // The properties follow the last empty line.
        const auto blank = text.rfind("\n\n");
        outcome.properties = blank == std::string::npos ? "" : text.substr(blank + 2);
        return outcome;
    }
};

TEST_P(UdevRuleTest, GivesThePrintersNodeToGroupLpAndStartsTheService) {
    const RuleCase& c = GetParam();
    const fs::path folder = luma::testing::FreshTestFolder();
    const auto scenario = sim::LoadScenario(fs::path(LUMA_SIM_SCENARIO_DIR) / c.scenario);
    const DeviceNode node = c.scsi ? LayOutScsiPrinter(folder / "sys", scenario.scsi)
                                   : LayOutUsbPrinter(folder / "sys", scenario.lpt);
    const Outcome outcome = Run(folder, node);
    EXPECT_EQ(outcome.groupAndMode, std::string(c.group) + " " + c.mode);
    const std::string wants = Property(outcome.properties, "SYSTEMD_WANTS");
    EXPECT_EQ(wants.find("lumetra-app.service") != std::string::npos, c.wantsService)
        << outcome.properties;
    const std::string tags = Property(outcome.properties, "TAGS");
    EXPECT_EQ(tags.find(":systemd:") != std::string::npos, c.wantsService) << outcome.properties;
}

// Debian's own rules already give every usblp node to group lp; only the
// printer's starts the service.
INSTANTIATE_TEST_SUITE_P(
    SimulatedPrinters, UdevRuleTest,
    ::testing::Values(RuleCase{"scsi-ready.json", true, "lp", "660", true},
                      RuleCase{"scsi-wrong-product.json", true, "root", "600", false},
                      RuleCase{"lpt-ready.json", false, "lp", "660", true},
                      RuleCase{"lpt-other-model.json", false, "lp", "660", false},
                      RuleCase{"lpt-no-device-id.json", false, "lp", "660", false}),
    [](const auto& info) {
        std::string name = info.param.scenario;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
}  // namespace luma::packaging
