// The dialog templates, icons and pictures the built libraries carry, read
// from the files as data: every template in English and Japanese with the
// controls the pages and dialogs use.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialog_reader.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/services/text.h"

namespace {

namespace fs = std::filesystem;
using lumarc::testing::Dialog;
using lumarc::testing::ReadDialog;

// Language identifiers for English (United States) and Japanese, as the resource lookup takes
// them.
constexpr WORD kEnglish = 0x0409, kJapanese = 0x0411;
constexpr std::uint32_t WS_VISIBLE = 0x10000000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000;

// Holds a library open as data for the length of a test. A file that is absent or does not load
// leaves the object closed, and the tests then skip instead of failing, so Open has to be asked
// before anything is looked up.
class LibraryFile {
  public:
    explicit LibraryFile(const char* name) {
        const fs::path file = fs::path(LUMA_PLUGIN_DIR) / name;
        if (fs::exists(file))
            module_ = LoadLibraryExW(luma::ToUtf16(file.string()).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    }
    ~LibraryFile() {
        if (module_) FreeLibrary(module_);
    }
    bool Open() const { return module_ != nullptr; }
    // Returns a copy, so the bytes outlive the module's mapping. A resource that is not found
    // comes back as an empty vector, which callers tell apart by its size.
    std::vector<unsigned char> Resource(int type, int id, WORD language) const {
        HRSRC found =
            FindResourceExW(module_, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(id), language);
        if (!found) return {};
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
        return std::vector<unsigned char>(data, data + SizeofResource(module_, found));
    }
    // Type 5 is the platform's dialog type. A template that is missing throws, so the running test
    // fails with its number instead of reading an empty dialog.
    Dialog Template(int id, WORD language) const {
        const auto bytes = Resource(5, id, language);
        if (bytes.empty()) throw std::runtime_error("no template " + std::to_string(id));
        return ReadDialog(bytes.data(), bytes.size());
    }

  private:
    HMODULE module_ = nullptr;
};

// Maps each template to the controls it must have. The lists are a minimum: a control beyond them
// does not fail the test. The empty list of 101 still puts that template through the checks of
// font, size and layout.
const std::map<int, std::vector<int>>& UiTemplates() {
    static const std::map<int, std::vector<int>> templates{
        {100, {1029, 1016, 1017, 1018, 1019, 1}},
        {101, {}},
        {110, {1015, 1000, 1020, 1039, 1021, 1022, 1018, 1001, 1002, 1016,
               1004, 1009, 1090, 1038, 1017, 1005, 1008, 1019, 1025, 1003}},
        {114,
         {1008, 1009, 1010, 1011, 1012, 1013, 1014, 1044, 1046, 1047, 1026, 1015, 1017, 1027, 1028,
          1, 2}},
        {120,
         {1023, 1006, 1024, 1000, 1120, 1081, 1080, 1121, 1082, 1052, 1127, 1047, 1007, 1128, 1048,
          1055}},
        {125, {1024, 1013, 1027, 1014, 1018, 1030, 1031, 1029, 1028, 1112,
               1108, 1109, 1110, 1111, 1,    2,    1016, 1017, 1021, 1022}},
        {127,
         {1091, 1023, 1024, 1025, 1141, 1142, 1140, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033,
          1034, 1151, 1152, 1153, 1127, 1128, 1129, 1130, 1131, 1132, 1148, 1149, 1150, 1125, 1118,
          1108, 1126, 1119, 1109, 1122, 1112, 1102, 1123, 1113, 1103, 1124, 1114, 1104, 1036, 1037,
          1038, 1039, 1040, 1041, 1076, 1077, 1078, 1079, 1095, 1105, 1106, 1107}},
    };
    return templates;
}

// Visible controls do not overlap (a drop-down list counts with its closed height).
void ExpectNoOverlaps(const Dialog& d, int id) {
    // right and bottom are the first units outside the control, which the comparisons below depend
    // on.
    struct Box {
        int left, top, right, bottom;
        std::uint16_t id;
    };
    std::vector<Box> boxes;
    for (const auto& item : d.items) {
        // Hidden controls may lie on top of others or outside the dialog, so they take part in
        // neither check.
        if (!(item.style & WS_VISIBLE)) continue;
        // The low four bits of a button's style are its type, and 7 is the group box; the other
        // bits must be masked off before comparing.
        if (item.atom == 0x80 && (item.style & 0xF) == 0x7) continue;  // group boxes frame others
        // A template gives a combo the height of its opened list. One of height 80 would seem to
        // cover the rows beneath it, so 12 is used for the closed control.
        const int height = item.atom == 0x85 ? 12 : item.cy;
        boxes.push_back({item.x, item.y, item.x + item.cx, item.y + height, item.id});
        // A control may end exactly on the dialog's edge but not past it.
        EXPECT_LE(item.x + item.cx, d.cx) << "template " << id << " control " << item.id;
        EXPECT_LE(item.y + height, d.cy) << "template " << id << " control " << item.id;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            // The comparisons are strict, so neighbours may touch: an edit from 70 to 106 and an
            // up-down starting at 106 do not overlap.
            const bool overlap =
                a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << "template " << id << ": controls " << a.id << " and " << b.id;
        }
}

// Every up-down follows its buddy edit and writes integers into it.
void ExpectUpDownsFollowTheirEdits(const Dialog& d, int id) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        if (d.items[i].className != u"msctls_updown32") continue;
        // Guards the look at the item before this one. A failed assertion leaves this helper only,
        // and the calling test goes on.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(d.items[i - 1].atom, 0x81) << "template " << id << " up-down " << d.items[i].id;
        // The mask 0x36 is 0x10, 0x20, 0x4 and 0x2 together; further style bits are allowed.
        EXPECT_EQ(d.items[i].style & 0x36,
                  0x36u);  // auto buddy, set buddy int, align right, arrow keys
    }
}

TEST(UiTemplates, EveryTemplateInBothLanguagesWithItsControls) {
    LibraryFile ui("lumaui.so");
    if (!ui.Open()) GTEST_SKIP() << "lumaui is not built in this tree";
    for (const auto& [id, controls] : UiTemplates()) {
        // Both languages are read first, so a template lacking in either one ends the test with an
        // exception.
        const Dialog en = ui.Template(id, kEnglish), ja = ui.Template(id, kJapanese);
        // The colour dialogs were laid out for the older dialog face.
        EXPECT_EQ(en.face, id == 125 || id == 127 ? u"MS Sans Serif" : u"MS Shell Dlg") << id;
        EXPECT_EQ(en.points, 8) << id;
        EXPECT_EQ(ja.face, u"MS UI Gothic") << id;
        EXPECT_EQ(ja.points, 9) << id;
        EXPECT_EQ(en.cx, ja.cx) << id;
        EXPECT_EQ(en.cy, ja.cy) << id;
        // Equal captions would mean that one language carries the other's text.
        EXPECT_NE(en.caption, ja.caption) << id;
        for (int control : controls) {
            EXPECT_NE(en.Find(static_cast<std::uint16_t>(control)), nullptr)
                << id << "/" << control << " en";
            EXPECT_NE(ja.Find(static_cast<std::uint16_t>(control)), nullptr)
                << id << "/" << control << " ja";
        }
        // The loop below indexes both lists with the same i, so unequal counts have to stop the
        // test here.
        ASSERT_EQ(en.items.size(), ja.items.size()) << id;
        for (std::size_t i = 0; i < en.items.size(); ++i) {
            // Compared position by position, because the order of the items is also the order in
            // which the Tab key visits them.
            EXPECT_EQ(en.items[i].id, ja.items[i].id) << id;
            EXPECT_EQ(en.items[i].style, ja.items[i].style) << id << "/" << en.items[i].id;
        }
        // Positions may differ between the languages, so both layouts are checked. The up-down
        // check runs on the English one, as ids and styles have just been matched item by item.
        ExpectNoOverlaps(en, id);
        ExpectNoOverlaps(ja, id);
        ExpectUpDownsFollowTheirEdits(en, id);
    }
}

TEST(UiTemplates, TextsAndKeyboardOfThePaperPageAndTheCustomCutDialog) {
    LibraryFile ui("lumaui.so");
    if (!ui.Open()) GTEST_SKIP() << "lumaui is not built in this tree";
    const Dialog paper = ui.Template(110, kEnglish);
    EXPECT_EQ(paper.cx, 252);
    EXPECT_EQ(paper.cy, 218);
    EXPECT_EQ(paper.Find(1039)->text, u"%dx%ddots");
    EXPECT_EQ(paper.Find(1038)->text, u"(1-%d)");
    EXPECT_EQ(paper.Find(1025)->text, u"(25-400)");
    EXPECT_EQ(paper.Find(1022)->text, u"304ppi");
    EXPECT_EQ(paper.Find(1090)->text, u"Con&tinuous print");
    // The group bit starts a group and the next control with that bit starts another. With it on
    // 1001 and not on 1002, the two radio buttons can belong to one group.
    EXPECT_TRUE(paper.Find(1001)->style & WS_GROUP);
    EXPECT_FALSE(paper.Find(1002)->style & WS_GROUP);
    EXPECT_TRUE(paper.Find(1004)->style & WS_TABSTOP);
    // A set, so an icon used by several controls counts once; both numbers must appear and no
    // others.
    std::set<std::uint16_t> icons;
    for (const auto& item : paper.items)
        if (item.ordinal) icons.insert(*item.ordinal);
    EXPECT_EQ(icons, (std::set<std::uint16_t>{104, 105}));

    const Dialog cut = ui.Template(114, kEnglish);
    EXPECT_TRUE(cut.Find(1008)->style & WS_GROUP);
    EXPECT_TRUE(cut.Find(1014)->style & 0x800);  // read-only
    EXPECT_EQ(cut.Find(1044)->text, u"(25.0-178.0)");
    // 115, 118 and 119 are the diagrams whose format the picture test below checks; a change of
    // number has to be made in both places.
    EXPECT_EQ(*cut.Find(1026)->ordinal, 115);
    EXPECT_EQ(*cut.Find(1015)->ordinal, 118);
    EXPECT_EQ(*cut.Find(1017)->ordinal, 119);
    EXPECT_EQ(cut.Find(1)->style & 0xF, 1u);  // the default button
    const Dialog about = ui.Template(100, kEnglish);
    EXPECT_EQ(about.Find(1029)->text, u"VELDRAN  LUMETRA-DX\nDigital Color Printer for %s");
    EXPECT_EQ(about.Find(1016)->text, u"%s        (%s) ");
    const Dialog color = ui.Template(127, kEnglish);
    EXPECT_EQ(color.cx, 293);
    EXPECT_EQ(color.cy, 281);
    // The four frames start out hidden, so the overlap check passes them by and their size is
    // checked here instead.
    for (int frame : {1095, 1105, 1106, 1107}) {
        EXPECT_EQ(color.Find(static_cast<std::uint16_t>(frame))->cx, 264);
        EXPECT_EQ(color.Find(static_cast<std::uint16_t>(frame))->cy, 11);
        EXPECT_FALSE(color.Find(static_cast<std::uint16_t>(frame))->style & WS_VISIBLE);
    }
}

TEST(UiTemplates, IconsRampsAndDiagramsArePictures) {
    LibraryFile ui("lumaui.so");
    if (!ui.Open()) GTEST_SKIP() << "lumaui is not built in this tree";
    for (int icon : {104, 105}) {
        // Type 3 is the platform's icon type, and language 0 asks for the neutral entry, as
        // pictures are not translated.
        const auto bytes = ui.Resource(3, icon, 0);
        ASSERT_EQ(bytes.size(), 40u + 32u * 32u * 3u) << icon;
        // Offsets 4 and 14 are the low bytes of the width and of the bits per pixel in the 40-byte
        // bitmap header.
        EXPECT_EQ(bytes[4], 32);
        EXPECT_EQ(bytes[14], 24);
    }
    // The cut diagrams: 128 x 128 in 16 colours (a table of 16 and 4-bit pixels).
    for (int diagram : {115, 118, 119}) {
        // Type 2 is the platform's bitmap type, which is stored without a file header. Two pixels
        // share a byte: 40 + 64 + 8192 = 8296 bytes.
        const auto bytes = ui.Resource(2, diagram, 0);
        ASSERT_EQ(bytes.size(), 40u + 16u * 4u + 128u * 128u / 2u) << diagram;
        EXPECT_EQ(bytes[4], 128);
        EXPECT_EQ(bytes[8], 128);
        EXPECT_EQ(bytes[14], 4) << "bits a pixel";
        EXPECT_EQ(bytes[32], 16) << "colours used";
    }
    // Ramps: bitmap files, 256 wide, column x of intensity x in the ramp's channel.
    const std::map<int, std::pair<int, std::array<int, 3>>> ramps{{143, {20, {0, 0, 1}}},
                                                                  {144, {20, {0, 1, 0}}},
                                                                  {145, {16, {1, 0, 0}}},
                                                                  {146, {20, {1, 1, 1}}}};
    // Each entry gives the height and then a factor for blue, green and red in the order of the
    // stored bytes: 143 is 20 rows high and red alone, 146 is grey.
    for (const auto& [id, ramp] : ramps) {
        const auto bytes = ui.Resource(2000, id, 0);
        // These carry the 14-byte file header as well. A row of 768 bytes needs no padding, so 20
        // rows give 54 + 15360 = 15414 bytes.
        const std::size_t size = 14 + 40 + 256u * 3u * static_cast<std::size_t>(ramp.first);
        ASSERT_EQ(bytes.size(), size) << id;
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // 256 has a low byte of 0, so the second byte is needed to see the width at all.
        EXPECT_EQ(bytes[14 + 4] | bytes[14 + 5] << 8, 256);
        EXPECT_EQ(bytes[14 + 8], ramp.first);
        // Both ends, the first step and the middle of the first stored row are sampled. In ramp
        // 143, x = 128 starts at byte 54 + 384 = 438 and reads 0, 0, 128.
        for (int x : {0, 1, 128, 255})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(bytes[54 + static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)],
                          x * ramp.second[c])
                    << id << " x " << x;
    }
}

TEST(PortTemplates, TheConfigurationDialogInBothLanguages) {
    LibraryFile port("lumaport.so");
    if (!port.Open()) GTEST_SKIP() << "lumaport is not built in this tree";
    const Dialog en = port.Template(110, kEnglish), ja = port.Template(110, kJapanese);
    EXPECT_EQ(en.caption, u"Setting - %s");
    EXPECT_EQ(en.cx, 202);
    EXPECT_EQ(en.cy, 50);
    EXPECT_EQ(ja.face, u"MS UI Gothic");
    const auto* check = en.Find(1003);
    // Find gives a null pointer for an unknown id, so the assertion has to come before the fields
    // are read.
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text, u"&Timeout Setting");
    EXPECT_EQ(check->x, 7);
    EXPECT_EQ(check->cx, 96);
    const auto* seconds = en.Find(1004);
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->x, 82);
    EXPECT_EQ(seconds->y, 25);
    EXPECT_TRUE(seconds->style & 0x2000);         // digits only in English
    EXPECT_FALSE(ja.Find(1004)->style & 0x2000);  // any text in Japanese
    // Masked to the button type, 1 is the default push button.
    EXPECT_EQ(en.Find(1)->style & 0xF, 1u);
    EXPECT_EQ(en.Find(1)->x, 145);
    EXPECT_EQ(en.Find(2)->y, 24);
    ExpectNoOverlaps(en, 110);
}

}  // namespace
