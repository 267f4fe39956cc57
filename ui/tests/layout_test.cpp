// Every page and dialog of the document sheet as it is laid out in pixels,
// in English and in Japanese: the controls stay inside their window and
// clear of each other, and every text fits the control that shows it.
#include <algorithm>
#include <string>

#include "color_pages_fixture.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/gdi.h"

namespace luma::ui::testing {
namespace {

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Name(const windows::ControlState& c) {
    return std::to_string(c.id) + " \"" + ToUtf8(c.text) + "\"";
}

// Measures texts in a dialog font, as the controls draw them.
class Ruler {
  public:
    Ruler(const std::u16string& face, int points)
        : canvas_(1, 1), dc_(gdi::CreateCanvasDC(canvas_, POINT{0, 0}, RECT{0, 0, 1, 1})) {
        font_ = gdi::CreateDialogFont(face, points);
        old_ = SelectObject(dc_, font_);
    }
    ~Ruler() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
        gdi::DeleteCanvasDC(dc_);
    }
    Ruler(const Ruler&) = delete;
    Ruler& operator=(const Ruler&) = delete;

    // The size of the text laid out in `width` (one line unless `wrap`).
    SIZE Measure(const std::u16string& text, int width, UINT format) const {
        RECT r{0, 0, std::max(width, 1), 0};
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

  private:
    gdi::Canvas canvas_;
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

constexpr int kComboButton = 16;  // the drop button of a drop-down list
constexpr int kButtonInset = 3;   // a push button's caption stays inside its edges
constexpr int kMarkAndGap = 17;   // a check box's box (13) and the gap before its caption

void ExpectTextFits(const Ruler& ruler, const windows::ControlState& c, const std::string& where) {
    const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    if (c.role == "push" || c.role == "defpush") {
        const SIZE s = ruler.Measure(c.text, width, DT_SINGLELINE);
        EXPECT_LE(s.cx, width - 2 * kButtonInset) << where << Name(c);
        EXPECT_LE(s.cy, height - 2 * kButtonInset) << where << Name(c);
    } else if (c.role == "check" || c.role == "radio") {
        const SIZE s = ruler.Measure(c.text, width, DT_SINGLELINE);
        EXPECT_LE(s.cx, width - kMarkAndGap) << where << Name(c);
        EXPECT_LE(s.cy, height) << where << Name(c);
    } else if (c.role == "static" && !c.text.empty()) {
        // A label breaks its words where they pass its width; every line must show.
        const UINT prefix = (c.style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        const SIZE s = ruler.Measure(c.text, width, DT_WORDBREAK | prefix);
        EXPECT_LE(s.cx, width) << where << Name(c);
        EXPECT_LE(s.cy, height) << where << Name(c);
    } else if (c.role == "combo") {
        for (const auto& item : c.items) {
            const SIZE s = ruler.Measure(item, width, DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_LE(s.cx, width - kComboButton - 8)
                << where << Name(c) << " item " << ToUtf8(item);
        }
    }
}

// The topmost window: its controls inside it, apart, and their texts shown whole.
void ExpectLaidOut(const Ruler& ruler, const std::string& where) {
    const windows::WindowState window = windows::Topmost();
    const std::string at = where + " (template " + std::to_string(window.templateId) + "): ";
    std::vector<windows::ControlState> shown;
    for (const auto& c : window.controls) {
        if (!c.visible) continue;
        EXPECT_GE(c.rect.left, 0) << at << Name(c);
        EXPECT_GE(c.rect.top, 0) << at << Name(c);
        EXPECT_LE(c.rect.right, window.clientSize.cx) << at << Name(c);
        EXPECT_LE(c.rect.bottom, window.clientSize.cy) << at << Name(c);
        ExpectTextFits(ruler, c, at);
        // Group boxes frame other controls, the tab strip lies under the page.
        if (c.role != "group" && c.role != "tabs") shown.push_back(c);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            // An up-down lies over the right border of the edit it belongs to.
            const bool buddies = j == i + 1 && shown[i].role == "edit" && shown[j].role == "updown";
            if (buddies) continue;
            EXPECT_FALSE(Overlap(shown[i].rect, shown[j].rect))
                << at << Name(shown[i]) << " and " << Name(shown[j]);
        }
}

// The curve graph (its frame moved to the 256-pixel square) clear of the
// boxes above it and the strips below, inside the editing area's frame.
void ExpectTheGraphFits(const std::string& where) {
    const RECT graph = Control(kGraph).rect;
    EXPECT_EQ(graph.right - graph.left, 256) << where;
    EXPECT_EQ(graph.bottom - graph.top, 256) << where;
    // The black frame drawn one pixel round the graph.
    const RECT drawn{graph.left - 1, graph.top - 1, graph.right + 1, graph.bottom + 1};
    for (int id : {kCurvesOn, kEachColor, fine::kRedStripFrame, fine::kGreenStripFrame,
                   fine::kBlueStripFrame, fine::kGreyStripFrame})
        EXPECT_FALSE(Overlap(drawn, Control(id).rect)) << where << " graph and " << id;
    const RECT area = Control(fine::kEditingArea).rect;
    EXPECT_TRUE(drawn.left > area.left && drawn.top > area.top && drawn.right < area.right &&
                drawn.bottom < area.bottom)
        << where << " the graph inside its frame";
}

class LayoutTest : public ColorPagesTest, public ::testing::WithParamInterface<LANGID> {
  protected:
    void SetUp() override {
        ColorPagesTest::SetUp();
        LumaSetUiLanguage(GetParam());
    }
    bool Japanese() const { return GetParam() == LANG_ID_JAPANESE; }
};

TEST_P(LayoutTest, EveryPageAndDialogShowsItsControlsApartAndItsTextsWhole) {
    const Ruler ruler(Japanese() ? u"MS UI Gothic" : u"MS Shell Dlg", Japanese() ? 9 : 8);
    const std::string language = Japanese() ? "ja " : "en ";
    auto check = [&](const char* what) {
        return [&, what] { ExpectLaidOut(ruler, language + what); };
    };
    const int customCut = 3;  // "no cut", "2 parts", "3 parts", "Custom..." on paper X
    Record in = Defaults(kScsiPrinter);
    EXPECT_EQ(RunFrom(in, {ChoosePaper(kX),
                           check("paper"),
                           [] { Click(kAbout); },
                           check("about"),
                           [] { Click(IDOK); },
                           [] { Tab(1); },
                           [] { Choose(kSharpness, 3); },  // user definition: every control enabled
                           check("options"),
                           [=] { Choose(kMultiCut, customCut); },
                           [] { Click(kFourParts); },
                           check("custom cut"),
                           [] { Click(IDCANCEL); },
                           [] { Tab(kColorTab); },
                           [] { Click(kAdjust); },
                           check("colour adjust"),
                           [] { Click(kFineAdjust); },
                           check("fine adjust"),
                           [&] { ExpectTheGraphFits(language + "fine adjust"); },
                           [] { Click(IDCANCEL); },
                           [] { Click(kSave); },
                           check("file dialog"),
                           [] { Click(IDCANCEL); },
                           [] { Click(IDCANCEL); }}),
              CPSUI_CANCEL);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutTest,
                         ::testing::Values(LANG_ID_ENGLISH, LANG_ID_JAPANESE),
                         [](const auto& info) {
                             return info.param == LANG_ID_JAPANESE ? "Japanese" : "English";
                         });

}  // namespace
}  // namespace luma::ui::testing
