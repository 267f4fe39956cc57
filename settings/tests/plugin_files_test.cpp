// The built plug-in files carry the same tables as the scripts they were
// compiled from, readable without running the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/resource.h"
#include "platform/services/text.h"
#include "settings/eng_record_loaders.h"
#include "settings/eng_string_loader.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// Compares the tables and strings in each built plug-in file with those of RenderModule(). The
// file is loaded as data only, resources are copied out as bytes or read as strings under the same
// numbers from both modules, and a file that was not built skips its test.
std::vector<BYTE> Resource(HMODULE module, int type, int id) {
    ULONG size = 0;
    // The lookup takes the number before the type, the reverse of this helper's own order.
    const auto* data = static_cast<const BYTE*>(EngFindResource(module, id, type, &size));
    return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>{};
}

class PluginFile : public ::testing::TestWithParam<const char*> {};

TEST_P(PluginFile, CarriesTheModelAndPaperTablesAndTheModelNames) {
    const std::filesystem::path file = std::filesystem::path(LUMA_PLUGIN_DIR) / GetParam();
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not built in this tree";
    const std::u16string name = luma::ToUtf16(file.string());
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    for (const auto& [type, id] : std::vector<std::pair<int, int>>{
             {500, 301}, {500, 302}, {600, 301}, {600, 302}, {600, 303}, {600, 304}, {600, 305}}) {
        const auto fromFile = Resource(module, type, id);
        // A missing resource reads as an empty vector, so without this check a table absent from
        // both modules would count as equal.
        EXPECT_FALSE(fromFile.empty()) << type << "/" << id;
        EXPECT_EQ(fromFile, Resource(RenderModule(), type, id)) << type << "/" << id;
    }
    for (int id : {16, 17, 800, 801}) {
        EngStringLoader fromFile(module), linked(RenderModule());
        ASSERT_TRUE(fromFile.Load(id)) << id;
        ASSERT_TRUE(linked.Load(id));
        EXPECT_EQ(std::u16string(fromFile.Text()), std::u16string(linked.Text())) << id;
    }
    FreeLibrary(module);
    SetSettingsModule(RenderModule());
}

INSTANTIATE_TEST_SUITE_P(PlugIns, PluginFile, ::testing::Values("lumarender.so", "lumaui.so"),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may not contain a dot, so "lumaui.so" becomes "lumaui".
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace luma::settings
