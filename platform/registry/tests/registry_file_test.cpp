/*
 * Checks what reaches registry.json and what comes back from it. The tests make changes through
 * the platform functions or the service, then read the file directly or imitate a restart: Reset
 * empties the memory and SetStateDirectory loads the same directory again. They also cover a
 * damaged file, several writers at once, and handles that were open when the tree was replaced.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/services/registry_service.h"

namespace {

namespace fs = std::filesystem;
using luma::registry::Registry;
using luma::registry::Value;

constexpr const WCHAR* kPortKey = u"System\\Monitors\\VELDRAN\\LUMETRA(1:0:4)";

// Each test gets a directory named after the process and the test, so parallel runs do not meet.
// It is removed but not created here; tests that start without a file depend on that.
class RegistryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Registry::Instance().Reset();
        dir_ = fs::temp_directory_path() /
               ("luma-registry-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // Reset comes first: it turns saving off before the directory disappears.
        Registry::Instance().Reset();
        fs::remove_all(dir_);
    }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
};

// Lays out characters as the registry stores them, low byte first: "abc" gives 6 bytes, or 8 with
// the terminator.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool terminated) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Uses values that a readable text format could easily lose or tidy up, and demands the same type,
// bytes and order after a reload.
TEST_F(RegistryFileTest, EveryValueComesBackByteForByte) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              0);
    // Several entries break the usual form of their type: no terminator, half a surrogate pair, a
    // REG_DWORD of two bytes, a list with an empty string inside, an unknown type. The lists pass
    // an explicit length (9 and 10 characters) because the constructor would otherwise stop at the
    // first zero.
    const std::vector<std::pair<std::u16string, Value>> values = {
        {u"TimeOutSec", {REG_DWORD, {0xB4, 0, 0, 0}}},
        {u"ProductName", {REG_SZ, Utf16Bytes(u"LUMETRA         ", true)}},
        {u"Japanese", {REG_SZ, Utf16Bytes(u"\u30D7\u30EA\u30F3\u30BF", true)}},
        {u"Unterminated", {REG_SZ, Utf16Bytes(u"abc", false)}},
        {u"LoneSurrogate", {REG_SZ, Utf16Bytes(u"\xD800x", true)}},
        {u"MaxTransferLength", {REG_BINARY, {0x00, 0x80, 0x00, 0x00}}},
        {u"ShortDword", {REG_DWORD, {1, 2}}},
        {u"List", {REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0two\0\0", 9), false)}},
        {u"OddList", {REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0\0two\0\0", 10), false)}},
        {u"Big", {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 0x88}}},
        {u"Odd type", {0x1234, {9}}},
        {u"Empty", {REG_BINARY, {}}},
    };
    // The last entry has no bytes, so its data pointer may be null; with size 0 that must be
    // accepted.
    for (const auto& [name, value] : values)
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())),
                  0);
    HKEY lost = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key, u"Scratch", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &lost, nullptr),
              0);
    RegCloseKey(lost);
    RegCloseKey(key);
    EXPECT_EQ(Registry::Instance().LastSaveError(), "");

    // A new process: nothing in memory, then the same state directory.
    Registry::Instance().Reset();
    // Proves that memory is empty, so whatever is found below came from the file.
    EXPECT_FALSE(Registry::Instance().KeyExists(kPortKey));
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    std::vector<std::u16string> names;
    for (const auto& [name, value] : values) {
        auto loaded =
            Registry::Instance().GetValue(u"system\\monitors\\veldran\\lumetra(1:0:4)", name);
        ASSERT_TRUE(loaded) << std::string(name.begin(), name.end());
        EXPECT_EQ(loaded->type, value.type);
        EXPECT_EQ(loaded->data, value.data) << std::string(name.begin(), name.end());
        names.push_back(name);
    }
    EXPECT_EQ(Registry::Instance().ValueNames(kPortKey), names) << "the order of values is kept";
    EXPECT_FALSE(Registry::Instance().KeyExists(std::u16string(kPortKey) + u"\\Scratch"))
        << "volatile keys are not stored";

    // Readable where a value has a usual form.
    auto document = nlohmann::json::parse(ReadFile(dir_ / "registry.json"));
    // Dumping again gives compact text with the members of each object sorted by name, so the
    // searches below do not depend on how the file is laid out.
    std::string text = document.dump();
    // The bytes B4 00 00 00 appear as the number 180.
    EXPECT_NE(text.find(R"("dword":180,"name":"TimeOutSec","type":"REG_DWORD")"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("name":"ProductName","string":"LUMETRA         ","type":"REG_SZ")"),
              std::string::npos);
    EXPECT_NE(text.find(R"("strings":["one","two"])"), std::string::npos);
    // Hex keeps the stored byte order and is not turned into a number.
    EXPECT_NE(text.find(R"("hex":"00800000","name":"MaxTransferLength")"), std::string::npos);
}

// The file is read straight after each call, with no flush or close in between, so the saving must
// be finished when the call returns.
TEST_F(RegistryFileTest, EveryChangeIsWrittenAtOnceAndWhole) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_FALSE(fs::exists(dir_ / "registry.json")) << "nothing written before the first change";
    Registry::Instance().SetDword(kPortKey, u"EnableTimeOut", 0);
    ASSERT_TRUE(fs::exists(dir_ / "registry.json"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortKey, 0, KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(RegDeleteValueW(key, u"EnableTimeOut"), 0);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(dir_ / "registry.json").find("EnableTimeOut"), std::string::npos);
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPortKey), 0);
    EXPECT_EQ(ReadFile(dir_ / "registry.json").find("LUMETRA(1:0:4)"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "registry.json") << "no temporary file is left behind";
}

// Four threads each fill a key of their own, but all of them change one tree and one file. A save
// that missed another thread's change, or an older one landing last, could show up as missing
// values after the reload.
TEST_F(RegistryFileTest, ConcurrentWritersLoseNothing) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            HKEY key = nullptr;
            std::u16string path = u"Ports\\P";
            path += static_cast<char16_t>(u'0' + t);
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr);
            for (DWORD i = 0; i < 20; ++i) {
                std::u16string name = u"v";
                name += static_cast<char16_t>(u'a' + i);
                RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                               4);
            }
            RegCloseKey(key);
        });
    // All writers must finish before Reset, which would mark their open keys deleted.
    for (auto& w : writers) w.join();
    Registry::Instance().Reset();
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(Registry::Instance().SubKeys(u"Ports").size(), 4u);
    for (auto& port : Registry::Instance().SubKeys(u"Ports")) {
        EXPECT_EQ(Registry::Instance().ValueNames(u"Ports\\" + port).size(), 20u);
        // Names run from va to vt, and vt is the twentieth, written with i = 19.
        EXPECT_EQ(Registry::Instance().GetDword(u"Ports\\" + port, u"vt"), 19u);
    }
}

TEST_F(RegistryFileTest, DamagedFileIsNeitherUsedNorOverwritten) {
    fs::create_directories(dir_);
    {
        std::ofstream out(dir_ / "registry.json");
        // The text is valid JSON, but a value's name is a number. Key A comes before the damage,
        // so its absence below shows that nothing is loaded in part.
        out << "{\"format\": \"lumetra-registry\", \"version\": 1, \"root\": {\"keys\": "
               "[{\"name\": \"A\", \"values\": [{\"name\": 3}]}]}}";
    }
    const std::string before = ReadFile(dir_ / "registry.json");
    EXPECT_FALSE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_NE(Registry::Instance().LastSaveError(), "");
    EXPECT_FALSE(Registry::Instance().KeyExists(u"A"));
    // The registry still works in memory after the failure, but this change must not reach the
    // file.
    Registry::Instance().SetDword(u"B", u"x", 1);
    EXPECT_EQ(ReadFile(dir_ / "registry.json"), before);
    EXPECT_EQ(Registry::Instance().StateFile(), fs::path());
}

// The directory has no file, so SetStateDirectory puts an empty tree in place. The old handle is
// still known, which is why the error is ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
TEST_F(RegistryFileTest, LoadingReplacesTheTreeAndOldHandlesSeeItDeleted) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"InMemory", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_FALSE(Registry::Instance().KeyExists(u"InMemory"));
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              static_cast<LONG>(ERROR_KEY_DELETED));
    RegCloseKey(key);
}

}  // namespace
