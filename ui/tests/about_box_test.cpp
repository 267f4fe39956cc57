// The About box: the versions of the four libraries beside lumaui.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sheet_fixture.h"

namespace luma::ui::testing {
namespace {

// Opens a property sheet through the entry procedure it is given, goes to the About box and
// collects the text of its five lines, so that the tests can compare them with the expected
// library versions. AboutLines runs the sheet on a script of steps: open the box, read and close
// it, then cancel the sheet. One test uses the fixture's own procedure. The other loads a copy of
// lumaui from a temporary folder without lumaport, which shows that the versions come from the
// files beside the loaded library.
class AboutBoxTest : public SheetTest {
  protected:
    // The About box of the sheet of `sheets`, its lines as shown.
    std::vector<std::u16string> AboutLines(DrvDocumentPropertySheetsProc sheets) {
        std::vector<std::u16string> lines;
        DOCUMENTPROPERTYHEADER header{sizeof header, 0,
                                      scsi,          const_cast<LPWSTR>(kScsiPrinter),
                                      nullptr,       &out.dmPublic,
                                      sizeof out,    DM_OUT_BUFFER | DM_PROMPT};
        // The steps write into lines by reference while CommonPropertySheetUIW runs, so lines must
        // outlive that call; Done then confirms that no step was left over.
        auto source = std::make_shared<StepSource>(std::vector<StepSource::Step>{
            [] { Click(kAbout); },
            [&lines] {
                auto top = windows::Topmost();
                EXPECT_EQ(top.kind, windows::WindowKind::Dialog);
                EXPECT_EQ(top.templateId, 100);
                for (int id : {ids::about_box::kTitleLine, ids::about_box::kLumauiLine,
                               ids::about_box::kLumarenderLine, ids::about_box::kLumaportLine,
                               ids::about_box::kLumalangmonLine})
                    lines.push_back(Text(id));
                PressKey("Escape");
            },
            [] {
                EXPECT_EQ(windows::Topmost().templateId, 110) << "Escape closes only the box";
                Click(IDCANCEL);
            }});
        windows::SetInputSource(source);
        DWORD result = 0;
        CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result);
        windows::SetInputSource(nullptr);
        EXPECT_TRUE(source->Done());
        return lines;
    }
};

TEST_F(AboutBoxTest, ListsTheFourLibrariesWithTheirVersions) {
    auto lines = AboutLines(documentSheets);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], u"VELDRAN  LUMETRA-DX\nDigital Color Printer for Windows 2000/XP");
    EXPECT_EQ(lines[1], u"lumaui.DLL        (1.0.0.1) ");
    EXPECT_EQ(lines[2], u"lumarender.DLL        (1.0.0.1) ");
    EXPECT_EQ(lines[3], u"lumaport.DLL        (1.0.0.1) ");
    EXPECT_EQ(lines[4], u"lumalangmon.DLL        (1.0.0.1) ");
}

TEST_F(AboutBoxTest, ALibraryMissingFromTheFolderHasNoVersion) {
    // A folder with lumaui and two of the others, but no lumaport.
    namespace fs = std::filesystem;
    fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    // The process id keeps runs at the same time apart, and remove_all clears what an earlier run
    // with the same id left.
    fs::path folder = fs::temp_directory_path() / ("lumaui-about-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* file : {"lumaui.so", "lumarender.so", "lumalangmon.so"})
        fs::copy_file(here / file, folder / file);
    std::u16string path = luma::ToUtf16((folder / "lumaui.so").string());
    HMODULE copy = LoadLibraryW(path.c_str());
    ASSERT_NE(copy, nullptr);
    auto sheets = reinterpret_cast<DrvDocumentPropertySheetsProc>(
        GetProcAddress(copy, "DrvDocumentPropertySheets"));
    ASSERT_NE(sheets, nullptr);
    auto lines = AboutLines(sheets);
    // The library is released before its folder is deleted, and the size check waits until after
    // both, since a failed ASSERT returns at once and would skip the cleanup.
    FreeLibrary(copy);
    fs::remove_all(folder);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], u"lumaui.DLL        (1.0.0.1) ");
    EXPECT_EQ(lines[3], u"lumaport.DLL        (-.--) ");
    EXPECT_EQ(lines[4], u"lumalangmon.DLL        (1.0.0.1) ");
}

}  // namespace
}  // namespace luma::ui::testing
