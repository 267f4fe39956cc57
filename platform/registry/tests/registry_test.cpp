/*
 * Pins down the behaviour of the platform's registry functions on a tree held in memory: name
 * comparison, enumeration order, buffer sizes, deletion, access rights and error codes. The
 * fixture resets the shared registry around each test and closes the handles that Create
 * collected. Many checks make a change through a handle and look at it through the service, or the
 * other way round, because both work on one tree.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/services/registry_service.h"

namespace {

using luma::registry::Registry;

constexpr const WCHAR* kMonitorKey =
    u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Test Monitor";

// The registry is one object for the whole process, so it is emptied both before and after a test;
// a failed test cannot leave keys behind for the next one.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { Registry::Instance().Reset(); }
    void TearDown() override {
        // Reset does not empty the handle table, so the handles are closed one by one. Those whose
        // key was deleted during the test are in the list as well, and the results are not
        // checked.
        for (HKEY key : open_) RegCloseKey(key);
        Registry::Instance().Reset();
    }
    // Opens the key when it already exists, and `disposition` tells which happened. The handle
    // belongs to the fixture, so a test must not close it itself. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    HKEY Create(const WCHAR* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, access, nullptr, &key,
                                  disposition),
                  static_cast<LONG>(ERROR_SUCCESS));
        open_.push_back(key);
        return key;
    }
    static LONG SetDword(HKEY key, const WCHAR* name, DWORD value) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value);
    }
    // Collects names by rising index until ERROR_NO_MORE_ITEMS. The key must not change meanwhile,
    // or the indexes shift.
    static std::vector<std::u16string> EnumKeys(HKEY key) {
        std::vector<std::u16string> names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[64];
            // Goes in as the room in characters, terminator included, and comes back as the length
            // without it, so it is set again for each name.
            DWORD size = 64;
            LONG r = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
            EXPECT_EQ(r, static_cast<LONG>(ERROR_SUCCESS));
            // Any other error would repeat for every index and the loop would not end.
            if (r) break;
            EXPECT_EQ(size, std::char_traits<char16_t>::length(name));
            names.emplace_back(name, size);
        }
        return names;
    }
    std::vector<HKEY> open_;
};

// One call creates the whole path: the check on the Monitors key shows that the parts in between
// exist as well, and that any case finds them.
TEST_F(RegistryTest, CreateThenOpenExisting) {
    DWORD disposition = 0;
    HKEY key = Create(kMonitorKey, 0x2001F, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    Create(kMonitorKey, KEY_READ, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_TRUE(
        Registry::Instance().KeyExists(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors"));
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"system\\currentcontrolset\\control\\print\\monitors\\TEST MONITOR", 0,
                            KEY_READ, &opened),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(opened), static_cast<LONG>(ERROR_SUCCESS));
    // Closing removes the handle, so a second close finds nothing.
    EXPECT_EQ(RegCloseKey(opened), static_cast<LONG>(ERROR_INVALID_HANDLE));
    // The path is relative to the open key, not to the root.
    EXPECT_EQ(RegOpenKeyExW(key, u"Missing", 0, KEY_READ, &opened),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

// Looks up one name in several spellings. The spelling used when a value or key is first made is
// the one reported ever after.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase) {
    HKEY key = Create(kMonitorKey);
    ASSERT_EQ(SetDword(key, u"ReadTimeout", 60000), static_cast<LONG>(ERROR_SUCCESS));
    DWORD value = 0, size = sizeof value, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"READTIMEOUT", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                               &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 60000u);
    // Changes the existing value instead of adding a second one, so ValueNames still reports a
    // single name in its first spelling.
    ASSERT_EQ(SetDword(key, u"readtimeout", 5), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(Registry::Instance().ValueNames(kMonitorKey),
              std::vector<std::u16string>{u"ReadTimeout"});
    EXPECT_EQ(Registry::Instance().GetDword(kMonitorKey, u"ReadTimeOut"), 5u);
    // The last part but one is spelled differently, yet the new key must appear below the one
    // already open.
    Create(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\test monitor\\Ä-Port");
    EXPECT_EQ(EnumKeys(key), std::vector<std::u16string>{u"Ä-Port"});
    // Needs folding beyond ASCII: ä (0xE4) and Ä (0xC4) must compare equal.
    EXPECT_TRUE(Registry::Instance().KeyExists(std::u16string(kMonitorKey) + u"\\ä-PORT"));
}

TEST_F(RegistryTest, SubkeysEnumerateByNameValuesByFirstSet) {
    HKEY monitor = Create(kMonitorKey);
    // Created out of order and in mixed case. Sorted by raw character codes, the upper-case L
    // names would come before b and c; sorted by folded name they come last.
    for (const WCHAR* name : {u"LUMETRA(1:0:5)", u"b", u"LUMETRA(1:0:4)", u"A", u"c"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(monitor, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            static_cast<LONG>(ERROR_SUCCESS));
        RegCloseKey(sub);
    }
    EXPECT_EQ(EnumKeys(monitor), (std::vector<std::u16string>{u"A", u"b", u"c", u"LUMETRA(1:0:4)",
                                                              u"LUMETRA(1:0:5)"}));
    for (const WCHAR* name : {u"Zeta", u"alpha", u"Mid"}) SetDword(monitor, name, 1);
    SetDword(monitor, u"ALPHA", 2);  // a rewrite keeps its place
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[32];
        // Both sizes are input and output, so each turn starts with the full room again.
        DWORD nameSize = 32, type = 0, data = 0, dataSize = sizeof data;
        LONG r = RegEnumValueW(monitor, i, name, &nameSize, nullptr, &type,
                               reinterpret_cast<BYTE*>(&data), &dataSize);
        if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
        ASSERT_EQ(r, static_cast<LONG>(ERROR_SUCCESS));
        names.emplace_back(name, nameSize);
        // Only alpha holds 2, since the write to ALPHA reached the same value.
        EXPECT_EQ(data, names.back() == u"alpha" ? 2u : 1u);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid"}));
}

// Follows one value of 34 bytes through the size rules: asking for the size, a buffer one byte
// short, one with room to spare, and a buffer without a size.
TEST_F(RegistryTest, SmallBuffersAskForMore) {
    HKEY key = Create(kMonitorKey);
    const char16_t product[] = u"LUMETRA         ";  // 16 characters and the terminator: 34 bytes
    ASSERT_EQ(RegSetValueExW(key, u"ProductName", 0, REG_SZ, reinterpret_cast<const BYTE*>(product),
                             sizeof product),
              static_cast<LONG>(ERROR_SUCCESS));
    // A null buffer is a question about the size and succeeds, whatever the size was on entry.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"ProductName", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(size, 34u);
    BYTE buffer[40];
    // The fill pattern makes any byte written by the failing call visible.
    std::memset(buffer, 0xCC, sizeof buffer);
    // One byte short. The call must still report the type and the size needed, so that a caller
    // can try again.
    size = 33;
    EXPECT_EQ(RegQueryValueExW(key, u"ProductName", nullptr, &type, buffer, &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 34u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(buffer[0], 0xCC) << "nothing is copied into too small a buffer";
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, u"ProductName", nullptr, nullptr, buffer, &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(size, 34u);
    EXPECT_EQ(std::memcmp(buffer, product, 34), 0);
    // With a buffer but no size the room is unknown, so the call is refused.
    EXPECT_EQ(RegQueryValueExW(key, u"ProductName", nullptr, nullptr, buffer, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, buffer, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    Create((std::u16string(kMonitorKey) + u"\\LUMETRA(1:0:4)").c_str());
    WCHAR name[14];
    DWORD nameSize = 14;  // the name has 14 characters: no room for the terminator
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));
    // Name lengths are counted in characters without the terminator: 14 for the subkey and 11 for
    // ProductName. The largest value is counted in bytes, and there the stored terminator is
    // included.
    DWORD subKeys = 0, longest = 0, values = 0, longestName = 0, largest = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, &values,
                               &longestName, &largest, nullptr, nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(longest, 14u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(longestName, 11u);
    EXPECT_EQ(largest, 34u);
}

// A null name and an empty name both mean the key's default value: it is set with one, read with
// the other and deleted with null again.
TEST_F(RegistryTest, DefaultValueAndDeletedValues) {
    HKEY key = Create(kMonitorKey);
    const BYTE raw[3] = {1, 2, 3};
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, raw, 3),
              static_cast<LONG>(ERROR_SUCCESS));
    BYTE out[3] = {};
    DWORD size = 3;
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, out, &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(RegDeleteValueW(key, nullptr), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteValueW(key, nullptr), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // Null data is refused once the size says there is something to read.
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 4),
              static_cast<LONG>(ERROR_NOACCESS));
}

// RegDeleteKeyW removes only a key without subkeys, so a tree has to be taken apart from below.
// Values do not stand in the way: the first port holds one and is deleted all the same.
TEST_F(RegistryTest, KeysWithSubkeysAreNotDeleted) {
    HKEY monitor = Create(kMonitorKey);
    HKEY port = Create((std::u16string(kMonitorKey) + u"\\A(0:0:1)").c_str());
    SetDword(port, u"Port", 0);
    Create((std::u16string(kMonitorKey) + u"\\B(0:0:2)").c_str());
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMonitorKey),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    // The removal of a monitor: its first subkey, again and again, then the key itself.
    for (;;) {
        WCHAR name[50];
        DWORD size = 50;
        // The index stays 0 because each deletion moves the next subkey to the front; a rising
        // index would skip every second one. With two subkeys the third call fails and ends the
        // loop.
        if (RegEnumKeyExW(monitor, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != 0) break;
        // ASSERT leaves the test here, as a key that could not be deleted would be found again
        // without end.
        ASSERT_EQ(RegDeleteKeyW(monitor, name), static_cast<LONG>(ERROR_SUCCESS));
    }
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMonitorKey), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_FALSE(Registry::Instance().KeyExists(kMonitorKey));
    // `port` was opened before its key was deleted. The handle is still known, so the error names
    // the deleted key and not the handle.
    EXPECT_EQ(SetDword(port, u"Port", 1), static_cast<LONG>(ERROR_KEY_DELETED))
        << "an open key of a deleted one";
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMonitorKey),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), static_cast<LONG>(ERROR_INVALID_PARAMETER))
        << "the hive stays";
}

// An empty name is the key itself only where that is harmless (opening,
// creating); a key is never deleted through an empty name, and a path with an
// empty part between, before or after its backslashes names no key.
TEST_F(RegistryTest, EmptySubkeyNamesNeverReachAnotherKey) {
    HKEY monitor = Create(kMonitorKey);
    const std::u16string inner = std::u16string(kMonitorKey) + u"\\A(0:0:1)";
    Create(inner.c_str());
    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyExW(monitor, u"", 0, KEY_READ, &same), static_cast<LONG>(ERROR_SUCCESS));
    RegCloseKey(same);
    DWORD disposition = 0;
    EXPECT_EQ(
        RegCreateKeyExW(monitor, u"", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &same, &disposition),
        static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(same);

    // This key has no subkeys and could be deleted by its name, so only the empty name can be the
    // reason for the refusal.
    HKEY empty = Create((std::u16string(kMonitorKey) + u"\\Empty").c_str());
    EXPECT_EQ(RegDeleteKeyW(empty, u""), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(Registry::Instance().KeyExists(std::u16string(kMonitorKey) + u"\\Empty"));

    // SplitPath drops empty parts, so without a check of their own the functions would reach real
    // keys: `\A(0:0:1)` would end at A(0:0:1), and a single backslash at the open key itself.
    const std::u16string malformed[] = {u"\\", u"\\A(0:0:1)", u"A(0:0:1)\\", u"A(0:0:1)\\\\X",
                                        u"\\\\"};
    for (const std::u16string& path : malformed) {
        // Names the path in a failure message; all of them are plain ASCII, so narrowing loses
        // nothing.
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(monitor, path.c_str(), 0, KEY_READ, &key),
                  static_cast<LONG>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(RegCreateKeyExW(monitor, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  static_cast<LONG>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(RegDeleteKeyW(monitor, path.c_str()), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_TRUE(Registry::Instance().KeyExists(inner));
    // The refused calls must have neither removed a key nor created one on the way, such as X.
    EXPECT_EQ(EnumKeys(monitor), (std::vector<std::u16string>{u"A(0:0:1)", u"Empty"}));
}

// Rights belong to the handle, not to the key: three handles on one key each allow what they were
// opened with.
TEST_F(RegistryTest, AccessIsChecked) {
    Create(kMonitorKey);
    HKEY readOnly = Create(kMonitorKey, KEY_READ);
    EXPECT_EQ(SetDword(readOnly, u"TimeOutSec", 180), static_cast<LONG>(ERROR_ACCESS_DENIED));
    HKEY sub = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        static_cast<LONG>(ERROR_ACCESS_DENIED));
    // Writing does not include reading: the value set through this handle can be read only through
    // the other one.
    HKEY writeOnly = Create(kMonitorKey, KEY_SET_VALUE);
    EXPECT_EQ(SetDword(writeOnly, u"TimeOutSec", 180), static_cast<LONG>(ERROR_SUCCESS));
    DWORD size = 4, value = 0;
    EXPECT_EQ(RegQueryValueExW(writeOnly, u"TimeOutSec", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegQueryValueExW(readOnly, u"TimeOutSec", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(value, 180u);
    // A number that was not handed out as a handle; the tokens start far above it.
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), u"x", 1),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
}

// SetAccessDenied imitates a key that refuses changes whatever rights the handle has. The denial
// is set two levels or more above the keys used, so it has to reach everything below.
TEST_F(RegistryTest, DeniedKeysRefuseChangesButCanBeRead) {
    HKEY monitor = Create(kMonitorKey);
    // Set before the denial, so that there is a known value to find unchanged afterwards.
    SetDword(monitor, u"EcpNegoTime", 200);
    Registry::Instance().SetAccessDenied(u"SYSTEM\\currentcontrolset", true);
    // The handle was opened with full access before the denial, so the check has to take place at
    // the change and not at the opening.
    EXPECT_EQ(SetDword(monitor, u"EcpNegoTime", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    HKEY sub = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(monitor, u"Port", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMonitorKey),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Registry::Instance().GetDword(kMonitorKey, u"EcpNegoTime"), 200u);
    DWORD disposition = 0;
    Create(kMonitorKey, KEY_ALL_ACCESS,
           &disposition);  // opening what exists needs no rights to change it
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Spelled differently from the call that set the denial; both fold to the same path, so the
    // entry is removed.
    Registry::Instance().SetAccessDenied(u"System\\CurrentControlSet", false);
    EXPECT_EQ(SetDword(monitor, u"EcpNegoTime", 1), static_cast<LONG>(ERROR_SUCCESS));
}

// Writes through a handle and reads through the service, then the reverse, to show that neither
// side keeps a copy of its own.
TEST_F(RegistryTest, ServiceSeesWhatThePlatformFunctionsWrote) {
    HKEY port = Create(u"Monitors\\Scsi\\LUMETRA(1:0:4)");
    SetDword(port, u"SCSI", 4);
    const char16_t product[] = u"LUMETRA         ";
    RegSetValueExW(port, u"ProductName", 0, REG_SZ, reinterpret_cast<const BYTE*>(product),
                   sizeof product);
    auto& service = Registry::Instance();
    EXPECT_EQ(service.GetDword(u"monitors\\scsi\\lumetra(1:0:4)", u"scsi"), 4u);
    EXPECT_EQ(service.GetString(u"Monitors\\Scsi\\LUMETRA(1:0:4)", u"ProductName"),
              u"LUMETRA         ");
    // GetString returns 16 characters, while the raw value still has its terminator: 17 times 2
    // bytes.
    EXPECT_EQ(service.GetValue(u"Monitors\\Scsi\\LUMETRA(1:0:4)", u"ProductName")->data.size(),
              34u);
    EXPECT_EQ(service.GetDword(u"Monitors\\Scsi\\LUMETRA(1:0:4)", u"ProductName"), std::nullopt)
        << "not a REG_DWORD";
    service.SetDword(u"Monitors\\Scsi\\LUMETRA(1:0:4)", u"TimeOutSec", 30);
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(port, u"TimeOutSec", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(value, 30u);
    // Unlike RegDeleteKeyW, DeleteTree takes a key together with everything below it.
    EXPECT_TRUE(service.DeleteTree(u"Monitors"));
    // The open key lies two levels below the deleted one, so this holds only if the whole subtree
    // is marked.
    EXPECT_EQ(SetDword(port, u"SCSI", 5), static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_FALSE(service.DeleteTree(u"Monitors"));
}

}  // namespace
