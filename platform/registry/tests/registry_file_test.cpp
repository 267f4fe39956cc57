/*
 * Exercises the registry's file through both the platform functions and the C++ service, each test
 * in a temporary directory of its own. The usual pattern is to make changes, call Reset to empty
 * the memory, set the same directory again and check what comes back. Threads and forked processes
 * check that writers sharing one file keep each other's changes. Other tests damage the file and
 * check that it is neither loaded nor replaced.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/services/registry_service.h"

namespace {

namespace fs = std::filesystem;
using luma::registry::Registry;
using luma::registry::Value;

// Mixed case on purpose: one test looks the key up in lower case after loading.
constexpr const WCHAR* kPortKey = u"System\\Monitors\\VELDRAN\\LUMETRA(1:0:4)";

class RegistryFileTest : public ::testing::Test {
  protected:
    // The registry is one object for the whole process, so what an earlier test left in it must go
    // first. The process id and the test's name keep parallel runs out of each other's directory.
    void SetUp() override {
        Registry::Instance().Reset();
        dir_ = fs::temp_directory_path() /
               ("luma-registry-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // Reset comes before the removal so that the registry no longer points at a directory that
        // is about to disappear.
        Registry::Instance().Reset();
        fs::remove_all(dir_);
    }
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // `work` in a process of its own that opens the same state folder, as a
    // second program would; true when it succeeded.
    bool InOtherProcess(const std::function<bool()>& work) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The fork copies the parent's registry. Emptying it and loading the file makes the
            // child start from the disk, as a new program would.
            Registry::Instance().Reset();
            const bool ok = Registry::Instance().SetStateDirectory(dir_) && work();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        // Waiting here means the other process has finished its changes before the test goes on. A
        // failed fork, a crash and a non-zero exit all count as failure.
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    // Changes a value through a key handle, so it covers the platform functions where SetDword
    // would use the service. The first failing call decides the result.
    static LONG SetDwordThroughKey(const std::u16string& path, const char16_t* name, DWORD value) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (result != 0) return result;
        result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(key);
        return result;
    }
    fs::path dir_;
};

// The flag leaves the terminator out, for values that must not have one and for lists that already
// carry theirs.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool terminated) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

TEST_F(RegistryFileTest, EveryValueComesBackByteForByte) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPortKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              0);
    // Chosen to reach both sides of each decision in ValueToJson. The unterminated text, the lone
    // surrogate, the 2-byte REG_DWORD and the list with an early empty string must fall back to
    // hex; the usual forms beside them are written readably.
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
    for (const auto& [name, value] : values)
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())),
                  0);
    HKEY lost = nullptr;
    // Created below a stored key, so the check after loading shows that the volatile key alone is
    // left out.
    ASSERT_EQ(RegCreateKeyExW(key, u"Scratch", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &lost, nullptr),
              0);
    RegCloseKey(lost);
    RegCloseKey(key);
    EXPECT_EQ(Registry::Instance().LastSaveError(), "");

    // A new process: nothing in memory, then the same state directory.
    Registry::Instance().Reset();
    // Proves that the memory is really empty, so the values checked below can only come from the
    // file.
    EXPECT_FALSE(Registry::Instance().KeyExists(kPortKey));
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    std::vector<std::u16string> names;
    for (const auto& [name, value] : values) {
        // The lower-case path matches because lookups fold names.
        auto loaded =
            Registry::Instance().GetValue(u"system\\monitors\\veldran\\lumetra(1:0:4)", name);
        ASSERT_TRUE(loaded) << std::string(name.begin(), name.end());
        EXPECT_EQ(loaded->type, value.type);
        EXPECT_EQ(loaded->data, value.data) << std::string(name.begin(), name.end());
        names.push_back(name);
    }
    // The names were collected in the order they were set, which the JSON array keeps.
    EXPECT_EQ(Registry::Instance().ValueNames(kPortKey), names) << "the order of values is kept";
    EXPECT_FALSE(Registry::Instance().KeyExists(std::u16string(kPortKey) + u"\\Scratch"))
        << "volatile keys are not stored";

    // Readable where a value has a usual form.
    auto document = nlohmann::json::parse(ReadFile(dir_ / "registry.json"));
    // Parsing and dumping again gives compact text with the keys of each object in alphabetical
    // order, so the expected fragments do not depend on the file's indentation. That is why
    // "dword" comes before "name".
    std::string text = document.dump();
    // 0xB4 is 180.
    EXPECT_NE(text.find(R"("dword":180,"name":"TimeOutSec","type":"REG_DWORD")"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("name":"ProductName","string":"LUMETRA         ","type":"REG_SZ")"),
              std::string::npos);
    EXPECT_NE(text.find(R"("strings":["one","two"])"), std::string::npos);
    // The same bytes read as a little-endian number would be 32768, but REG_BINARY is always
    // written as hex, in byte order.
    EXPECT_NE(text.find(R"("hex":"00800000","name":"MaxTransferLength")"), std::string::npos);
}

TEST_F(RegistryFileTest, EveryChangeIsWrittenAtOnceAndWhole) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_FALSE(fs::exists(dir_ / "registry.json")) << "nothing written before the first change";
    // The file is examined right after each change, with no call to save or close in between.
    Registry::Instance().SetDword(kPortKey, u"EnableTimeOut", 0);
    ASSERT_TRUE(fs::exists(dir_ / "registry.json"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortKey, 0, KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(RegDeleteValueW(key, u"EnableTimeOut"), 0);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(dir_ / "registry.json").find("EnableTimeOut"), std::string::npos);
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPortKey), 0);
    // The parent keys stay in the file; only the last part of the path must be gone.
    EXPECT_EQ(ReadFile(dir_ / "registry.json").find("LUMETRA(1:0:4)"), std::string::npos);
    // The lock file may stay beside the hive, but nothing else may.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename() == "registry.json" ||
                    entry.path().filename() == "registry.json.lock")
            << "no temporary file is left behind: " << entry.path();
}

// The threads share one registry object and one file, so their changes meet both in memory and on
// disk.
TEST_F(RegistryFileTest, ConcurrentWritersLoseNothing) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            HKEY key = nullptr;
            std::u16string path = u"Ports\\P";
            // Each thread has a key of its own, P0 to P3, so the totals below show a lost change
            // directly.
            path += static_cast<char16_t>(u'0' + t);
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr);
            // Twenty values named "va" to "vt", each holding its index.
            for (DWORD i = 0; i < 20; ++i) {
                std::u16string name = u"v";
                name += static_cast<char16_t>(u'a' + i);
                RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                               4);
            }
            RegCloseKey(key);
        });
    for (auto& w : writers) w.join();
    // Loading from the file makes the counts speak for what was stored, not for what the threads
    // left in memory.
    Registry::Instance().Reset();
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(Registry::Instance().SubKeys(u"Ports").size(), 4u);
    for (auto& port : Registry::Instance().SubKeys(u"Ports")) {
        EXPECT_EQ(Registry::Instance().ValueNames(u"Ports\\" + port).size(), 20u);
        // "vt" is the last name written, 'a' + 19, so it must hold 19.
        EXPECT_EQ(Registry::Instance().GetDword(u"Ports\\" + port, u"vt"), 19u);
    }
}

// Each process stores only what it changes, on the file as it is then: what
// another process stored after this one loaded the file stays.
TEST_F(RegistryFileTest, AChangeKeepsWhatAnotherProcessStoredMeanwhile) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(SetDwordThroughKey(kPortKey, u"TimeOutSec", 180), 0);
    // Loaded by both: the port key. Then the other process changes the port
    // key's other value, adds a key and removes one this process knows.
    ASSERT_EQ(SetDwordThroughKey(u"Old", u"x", 1), 0);
    ASSERT_TRUE(InOtherProcess([] {
        // Covers three kinds of change: a new value in a key both processes know, a new key, and a
        // removed one.
        return SetDwordThroughKey(kPortKey, u"EnableTimeOut", 0) == 0 &&
               SetDwordThroughKey(u"LangMonitor\\LPT1:", u"ReadTimeout", 9000) == 0 &&
               Registry::Instance().DeleteTree(u"Old");
    }));
    // At this point the memory here still has "Old" and lacks EnableTimeOut. Writing that tree out
    // whole would undo the other process's work; Store applies just this one value to the file's
    // current content.
    ASSERT_EQ(SetDwordThroughKey(kPortKey, u"TimeOutSec", 60), 0);

    Registry::Instance().Reset();
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_EQ(Registry::Instance().GetDword(kPortKey, u"TimeOutSec"), 60u);
    EXPECT_EQ(Registry::Instance().GetDword(kPortKey, u"EnableTimeOut"), 0u);
    EXPECT_EQ(Registry::Instance().GetDword(u"LangMonitor\\LPT1:", u"ReadTimeout"), 9000u);
    EXPECT_FALSE(Registry::Instance().KeyExists(u"Old"))
        << "a key another process removed is not brought back by a change elsewhere";
}

// A key is deleted only when it has no subkeys in the file either.
TEST_F(RegistryFileTest, AKeyThatGotSubkeysElsewhereIsNotDeleted) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(SetDwordThroughKey(u"Monitor\\Port", u"x", 1), 0);
    // The child key exists only in the file; this process does not learn of it before the deletion
    // is tried.
    ASSERT_TRUE(
        InOtherProcess([] { return SetDwordThroughKey(u"Monitor\\Port\\Child", u"y", 2) == 0; }));
    // In memory the key has no subkeys, so the refusal can only come from what was read from the
    // file.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Monitor\\Port"),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(Registry::Instance().KeyExists(u"Monitor\\Port")) << "nor in memory";
    Registry::Instance().Reset();
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    // The refused deletion must have left the other process's subkey and its value in the file.
    EXPECT_EQ(Registry::Instance().GetDword(u"Monitor\\Port\\Child", u"y"), 2u);
}

// Processes changing the registry at the same moment take turns: none of
// their changes is lost.
TEST_F(RegistryFileTest, ProcessesWritingAtOnceLoseNothing) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    constexpr int kProcesses = 4;
    constexpr DWORD kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // All children are started before the first wait below, so their writes can overlap.
        const pid_t child = ::fork();
        if (child == 0) {
            Registry::Instance().Reset();
            bool ok = Registry::Instance().SetStateDirectory(dir_);
            std::u16string path = u"Ports\\P";
            path += static_cast<char16_t>(u'0' + p);
            // Stops at the first failed change, and the exit status carries that to the parent.
            // The names run from "va" to "vy".
            for (DWORD i = 0; ok && i < kValues; ++i) {
                std::u16string name = u"v";
                name += static_cast<char16_t>(u'a' + i);
                ok = SetDwordThroughKey(path, name.c_str(), i) == 0;
            }
            ::_exit(ok ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    // The file is loaded only after all children have ended, so the counts are final.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry::Instance().Reset();
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(Registry::Instance().SubKeys(u"Ports").size(), std::size_t{kProcesses});
    // Four keys of 25 values each: 100 separate changes, each one a read and a write of the whole
    // file.
    for (auto& port : Registry::Instance().SubKeys(u"Ports"))
        EXPECT_EQ(Registry::Instance().ValueNames(u"Ports\\" + port).size(), kValues);
}

// A file damaged after it was loaded is not replaced by the next change:
// the change is refused, in memory too, and says why.
TEST_F(RegistryFileTest, AChangeIsRefusedWhenTheFileOnDiskIsDamaged) {
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    ASSERT_EQ(SetDwordThroughKey(kPortKey, u"TimeOutSec", 180), 0);
    HKEY key = nullptr;
    // Opened while the file is still good, so the later failures come from storing and not from
    // the handle.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortKey, 0, KEY_ALL_ACCESS, &key), 0);
    // Cut off in the middle of a key. The format and version look right, but the text does not
    // parse.
    const std::string damaged = "{\"format\": \"lumetra-registry\", \"version\": 1, \"ro";
    std::ofstream(dir_ / "registry.json") << damaged;
    const DWORD sixty = 60;
    struct Change {
        const char* what;
        std::function<LONG()> make;
    };
    // One entry for each kind of change the platform functions make, so that none of them gets
    // past the check in Store.
    const Change changes[] = {
        {"set",
         [&] {
             return RegSetValueExW(key, u"TimeOutSec", 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&sixty), 4);
         }},
        {"delete value", [&] { return RegDeleteValueW(key, u"TimeOutSec"); }},
        {"create",
         [&] {
             HKEY made = nullptr;
             return RegCreateKeyExW(key, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                                    nullptr);
         }},
        {"delete key", [&] { return RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPortKey); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The file stays damaged through the loop, so each change meets the same state, and a
        // refused one must not affect the next.
        EXPECT_EQ(change.make(), static_cast<LONG>(ERROR_REGISTRY_CORRUPT));
        EXPECT_NE(Registry::Instance().LastSaveError().find("registry.json"), std::string::npos)
            << Registry::Instance().LastSaveError();
    }
    // The service reports the same refusal as a plain false.
    EXPECT_FALSE(Registry::Instance().SetDword(kPortKey, u"TimeOutSec", 60));
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(dir_ / "registry.json"), damaged);
    // The value from before the damage is still there, so neither the refused set nor the refused
    // deletions touched the memory.
    EXPECT_EQ(Registry::Instance().GetDword(kPortKey, u"TimeOutSec"), 180u);
    EXPECT_FALSE(Registry::Instance().KeyExists(std::u16string(kPortKey) + u"\\New"));
}

TEST_F(RegistryFileTest, DamagedFileIsNeitherUsedNorOverwritten) {
    fs::create_directories(dir_);
    {
        std::ofstream out(dir_ / "registry.json");
        // This text is valid JSON with the right format and version. It fails deeper down, in
        // ValueFromJson, because a value's name is a number.
        out << "{\"format\": \"lumetra-registry\", \"version\": 1, \"root\": {\"keys\": "
               "[{\"name\": \"A\", \"values\": [{\"name\": 3}]}]}}";
    }
    const std::string before = ReadFile(dir_ / "registry.json");
    EXPECT_FALSE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_NE(Registry::Instance().LastSaveError(), "");
    // The broken key "A" must not appear: a tree that fails part of the way is dropped as a whole.
    EXPECT_FALSE(Registry::Instance().KeyExists(u"A"));
    // The change is made in memory only, because the failed load left the registry without a file
    // to store to.
    Registry::Instance().SetDword(u"B", u"x", 1);
    EXPECT_EQ(ReadFile(dir_ / "registry.json"), before);
    EXPECT_EQ(Registry::Instance().StateFile(), fs::path());
}

// Starts with no state directory, so the key lives in memory only.
TEST_F(RegistryFileTest, LoadingReplacesTheTreeAndOldHandlesSeeItDeleted) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"InMemory", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    // The directory holds no file, and still the tree is replaced by an empty one.
    ASSERT_TRUE(Registry::Instance().SetStateDirectory(dir_));
    EXPECT_FALSE(Registry::Instance().KeyExists(u"InMemory"));
    DWORD one = 1;
    // The handle is still in the table and keeps its old node alive, so the answer is
    // ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              static_cast<LONG>(ERROR_KEY_DELETED));
    RegCloseKey(key);
}

}  // namespace
