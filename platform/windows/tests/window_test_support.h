// Small dialogs built in the tests, and an input source that plays steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../src/dialog_template.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/ui_automation.h"

namespace luma::windows::testing {

// Gives the window tests their common tools: template bytes built from short item lists, scripted
// input, a tally of commands and a fixture that resets the window layer. A test describes its
// controls as Items, Dialog turns them into a byte vector, and AsTemplate views those bytes as the
// pointer the dialog calls take. Steps feeds a running dialog one action per idle call.
struct Item {
    const char16_t* className;
    int id;
    const char16_t* text;
    DWORD style;
    short x, y, cx, cy;
};

inline std::vector<BYTE> Dialog(const std::vector<Item>& items, short cx = 200, short cy = 120,
                                const char16_t* title = u"Test") {
    DialogTemplateData t;
    // DS_SETFONT says that the template carries a point size and a face name, which are filled in
    // below.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.title = title;
    t.face = u"MS Shell Dlg";
    t.pointSize = 8;
    t.cx = cx;
    t.cy = cy;
    for (const auto& i : items) {
        TemplateItem item;
        item.className = i.className;
        item.id = static_cast<WORD>(i.id);
        item.title = i.text;
        item.style = WS_CHILD | WS_VISIBLE | i.style;
        item.x = i.x;
        item.y = i.y;
        item.cx = i.cx;
        item.cy = i.cy;
        t.items.push_back(item);
    }
    return BuildDialogTemplate(t);
}

// Copies nothing: the vector must outlive the pointer and must not be resized while it is in use.
inline LPCDLGTEMPLATEW AsTemplate(const std::vector<BYTE>& bytes) {
    return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

// Plays one step each time the model is at rest; then has nothing more.
class Steps : public InputSource {
  public:
    explicit Steps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    bool Idle() override {
        if (next_ >= steps_.size()) return false;
        // The index moves on before the step runs, so a step that itself leads to Idle gets the
        // following step instead of repeating this one.
        steps_[next_++]();
        return true;
    }
    std::size_t played() const { return next_; }

  private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// Every WM_COMMAND a dialog got: (id, code).
struct Commands {
    std::vector<std::pair<int, int>> got;
    int Count(int id, int code) const {
        int n = 0;
        for (auto& [i, c] : got) n += (i == id && c == code) ? 1 : 0;
        return n;
    }
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetForTests(); }
    void TearDown() override { ResetForTests(); }
};

inline ControlState ControlOf(const WindowState& s, int id) {
    for (const auto& c : s.controls)
        if (c.id == id) return c;
    // Records a failure without stopping the test; the caller goes on with an empty state.
    ADD_FAILURE() << "no control " << id;
    return {};
}

}  // namespace luma::windows::testing
