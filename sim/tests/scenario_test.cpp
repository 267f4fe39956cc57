/*
 * Checks how scenario JSON becomes the settings and faults of the simulated SCSI and LPT printers.
 * Valid texts go through ParseScenario and the tests compare the resulting fields, among them
 * defaults, padding and fault durations. Faulty texts must end in a luma::Error whose message
 * contains the offending member, so those tests search e.what() for a given piece of text.
 * LoadScenario is tried on the scenario files in LUMA_SIM_SCENARIO_DIR and on paths it has to
 * refuse. The tests share no state and may run in any order.
 */
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace luma::sim {
namespace {

TEST(ScenarioTest, EmptyScenarioIsTheHealthyPrinter) {
    const Scenario s = ParseScenario("{}");
    // The identity strings keep their trailing blanks: 5 letters and 3 spaces make an 8-character
    // vendor, 7 letters and 9 spaces a 16-character product.
    EXPECT_EQ(s.scsi.vendor + s.scsi.product, "VELDR   LUMETRA         ");
    EXPECT_EQ(s.scsi.address.targetId, 4);
    EXPECT_TRUE(s.scsi.faults.empty());
    // The next check dereferences the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(s.lpt.deviceId.has_value());
    // The position is pinned as well as the presence: twelve bytes come before the model field,
    // and a missing field would give npos.
    EXPECT_EQ(s.lpt.deviceId->find("MDL:LUMETRA;"), 12u);
    EXPECT_TRUE(s.lpt.ecp);
}

// Numbers may be written as JSON numbers or as hex strings, even side by side in one array: "0x10"
// is read as 16, and opcodes [0, "0x10"] become the bytes 0x00 and 0x10.
TEST(ScenarioTest, ScsiMembersAndFaultsAreRead) {
    const Scenario s = ParseScenario(R"({"scsi": {
        "product": "LUMETRA-S", "address": {"port": 1, "path": 0, "target": 2},
        "capabilities": {"maximumTransferLength": 65536, "maximumPhysicalPages": "0x10", "alignmentMask": 3},
        "freeMemory": 4319999,
        "faults": [
          {"kind": "sense", "sense": "0x9202", "senseKey": 3, "opcodes": [0, "0x10"], "afterPrints": 2, "untilRetry": true},
          {"kind": "vanish", "atCommand": 7},
          {"kind": "unitAttention", "forever": true}
        ]}})");
    // Nine characters are filled up with seven blanks to the 16 of the product field.
    EXPECT_EQ(s.scsi.product, "LUMETRA-S       ");
    EXPECT_EQ(s.scsi.address.portNumber, 1);
    EXPECT_EQ(s.scsi.address.targetId, 2);
    EXPECT_EQ(s.scsi.capabilities.maximumPhysicalPages, 16u);
    EXPECT_EQ(s.scsi.capabilities.alignmentMask, 3u);
    EXPECT_EQ(s.scsi.freeMemory, 4319999u);
    ASSERT_EQ(s.scsi.faults.size(), 3u);
    const ScsiFault& sense = s.scsi.faults[0];
    EXPECT_EQ(sense.senseCode, 0x9202);
    EXPECT_EQ(sense.senseKey, 3);
    EXPECT_EQ(sense.opcodes, (std::vector<std::uint8_t>{0x00, 0x10}));
    EXPECT_EQ(sense.afterPrints, 2u);
    EXPECT_TRUE(sense.duration.untilRetry);
    EXPECT_EQ(s.scsi.faults[1].kind, ScsiFaultKind::Vanish);
    // A count of -1 means without end. The vanish fault gives neither count nor forever, so here
    // it comes from the default of its kind; the unitAttention fault below gets the same value
    // from "forever".
    EXPECT_EQ(s.scsi.faults[1].duration.count, -1) << "a vanished device stays away";
    EXPECT_EQ(s.scsi.faults[2].duration.count, -1);
}

TEST(ScenarioTest, LptRepliesAreBuiltFromCodesAndHeaders) {
    const Scenario s = ParseScenario(R"({"lpt": {"deviceId": null, "ecp": false, "faults": [
          {"kind": "status", "code": "029202", "header": "020003", "count": 2},
          {"kind": "alternate", "codes": ["029202", "000000"], "forever": true},
          {"kind": "raw", "replies": ["00", "E4 72 00 00 03 02 92 07"]},
          {"kind": "partial", "bytes": 10}
        ]}})");
    EXPECT_FALSE(s.lpt.deviceId.has_value());
    EXPECT_FALSE(s.lpt.ecp);
    ASSERT_EQ(s.lpt.faults.size(), 4u);
    // The reply is put together as E4 72, then the three header bytes 02 00 03, then the three
    // code bytes 02 92 02, eight bytes in all.
    EXPECT_EQ(s.lpt.faults[0].replies[0],
              (std::vector<std::uint8_t>{0xE4, 0x72, 0x02, 0x00, 0x03, 0x02, 0x92, 0x02}));
    EXPECT_EQ(s.lpt.faults[0].duration.count, 2);
    // An alternate fault holds one reply for each of its codes.
    EXPECT_EQ(s.lpt.faults[1].replies.size(), 2u);
    // Raw replies are taken byte for byte, with nothing put in front: "00" stays a single byte.
    EXPECT_EQ(s.lpt.faults[2].replies[0], (std::vector<std::uint8_t>{0x00}));
    EXPECT_EQ(s.lpt.faults[3].bytes, 10u);
    EXPECT_EQ(s.lpt.faults[3].duration.count, -1) << "a slow printer stays slow";
}

// One refused text: name becomes the suffix of the test's name, so it must be unique and made of
// letters and digits, and mentions is the text the error message has to contain.
struct BadScenario {
    const char* name;
    const char* json;
    const char* mentions;
};

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioTest, IsRefusedNamingTheMember) {
    try {
        ParseScenario(GetParam().json);
        // Reached only if nothing was thrown. FAIL records the failure and returns, so it does not
        // pass through the handler below.
        FAIL() << "accepted";
    } catch (const luma::Error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// Each text breaks one rule. The product has 20 characters where 16 fit, the code "0292" has two
// bytes instead of three, and "E4 7" ends in half a byte. A count of -2 is refused too, although
// -1 is the value used inside for an endless fault.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadScenarioTest,
    ::testing::Values(
        BadScenario{"NotJson", "{", "scenario"},
        BadScenario{"UnknownKind", R"({"scsi":{"faults":[{"kind":"fire"}]}})",
                    "scsi.faults[0].kind"},
        BadScenario{"SenseWithoutCode", R"({"scsi":{"faults":[{"kind":"sense"}]}})", "sense"},
        BadScenario{"ProductTooLong", R"({"scsi":{"product":"LUMETRA-SUPER-DELUXE"}})",
                    "scsi.product"},
        BadScenario{"TargetOutOfRange", R"({"scsi":{"address":{"target":300}}})", "address.target"},
        BadScenario{"NegativeCount", R"({"lpt":{"faults":[{"kind":"silent","count":-2}]}})",
                    "count"},
        BadScenario{"ShortCode", R"({"lpt":{"faults":[{"kind":"status","code":"0292"}]}})", "code"},
        BadScenario{"BadHex", R"({"lpt":{"faults":[{"kind":"raw","reply":"E4 7"}]}})", "reply"},
        BadScenario{"PartialWithoutBytes", R"({"lpt":{"faults":[{"kind":"partial"}]}})", "bytes"},
        BadScenario{"DeviceIdNotText", R"({"lpt":{"deviceId":5}})", "lpt.deviceId"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScenarioTest, EveryShippedScenarioFileLoads) {
    // Counted so that an empty or wrong folder cannot pass: without the minimum below, a loop over
    // no files would succeed.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LUMA_SIM_SCENARIO_DIR)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        // EXPECT rather than ASSERT, so one bad file does not hide the others, and the path is
        // printed with each failure.
        EXPECT_NO_THROW(LoadScenario(entry.path())) << entry.path();
    }
    EXPECT_GE(files, 20u);
    EXPECT_THROW(LoadScenario(std::filesystem::path(LUMA_SIM_SCENARIO_DIR) / "no-such-file.json"),
                 luma::Error);
}

}  // namespace
// A key that means nothing here is refused by name, so a misspelt fault is
// never taken silently for no fault at all.
TEST(ScenarioTest, UnknownKeysAreRefusedByName) {
    // The expected key is the full path to the member, with the array index for a fault. A key at
    // the top level is reported under "scenario", as in scenario.usb.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"lpt": {"paperEmptyAfter": 0}})", "lpt.paperEmptyAfter"},
        {R"({"scsi": {"fautls": []}})", "scsi.fautls"},
        {R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "afterPrint": 1}]}})",
         "scsi.faults[0].afterPrint"},
        {R"({"lpt": {"faults": [{"kind": "status", "code": "029202", "atRequst": 3}]}})",
         "lpt.faults[0].atRequst"},
        {R"({"scsi": {"address": {"port": 1, "bus": 0}}})", "scsi.address.bus"},
        {R"({"scsi": {"capabilities": {"alignment": 3}}})", "scsi.capabilities.alignment"},
        {R"({"usb": {}})", "scenario.usb"},
    };
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        try {
            ParseScenario(text);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "accepted";
        } catch (const luma::Error& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

// A key of another kind of fault, or a flag or kind of the wrong type, is
// refused by name as well: each would otherwise be taken without effect.
TEST(ScenarioTest, KeysOfAnotherKindAndWronglyTypedFlagsAreRefusedByName) {
    // These keys are known ones in the wrong place, or hold a wrong type, so the expected text
    // includes the reason after the path. A change of wording in the parser has to be made here
    // too. For the misspelt kind "sens" the message must name the kind, not the sense key beside
    // it.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"lpt": {"faults": [{"kind": "partial", "bytes": 8, "code": "029202"}]}})",
         "lpt.faults[0].code: does not apply to a fault of kind partial"},
        {R"({"lpt": {"faults": [{"kind": "status", "code": "029202", "bytes": 8}]}})",
         "lpt.faults[0].bytes: does not apply to a fault of kind status"},
        {R"({"lpt": {"faults": [{"kind": "silent", "reply": "00"}]}})",
         "lpt.faults[0].reply: does not apply to a fault of kind silent"},
        {R"({"scsi": {"faults": [{"kind": "busy", "sense": "0x9202"}]}})",
         "scsi.faults[0].sense: does not apply to a fault of kind busy"},
        {R"({"scsi": {"faults": [{"kind": "sens", "sense": "0x9202"}]}})",
         "scsi.faults[0].kind: unknown kind sens"},
        {R"({"lpt": {"faults": [{"kind": "paperEmpty"}]}})",
         "lpt.faults[0].kind: unknown kind paperEmpty"},
        {R"({"lpt": {"faults": [{"kind": 3}]}})",
         "lpt.faults[0].kind: expected the name of a kind"},
        {R"({"lpt": {"ecp": "no"}})", "lpt.ecp: expected true or false"},
        {R"({"scsi": {"faults": [{"kind": "busy", "forever": "yes"}]}})",
         "scsi.faults[0].forever: expected true or false"},
        {R"({"lpt": {"faults": [{"kind": "silent", "untilRetry": 1}]}})",
         "lpt.faults[0].untilRetry: expected true or false"},
    };
    for (const auto& [text, said] : cases) {
        SCOPED_TRACE(text);
        try {
            ParseScenario(text);
            ADD_FAILURE() << "accepted";
        } catch (const luma::Error& e) {
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
        }
    }
}

TEST(ScenarioTest, OnlyRegularFilesOfAFewKilobytesAreRead) {
    // /dev/zero never reaches an end, so a reader that just read to the end of the file would not
    // return; /tmp is a directory. Both exist, so this differs from the missing file tested above.
    for (const char* path : {"/dev/zero", "/tmp"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(LoadScenario(path), luma::Error);
    }
}

}  // namespace luma::sim
