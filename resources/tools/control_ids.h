// The `ids` statement of a resource script: one name for a dialog and for
// each of its controls, written once and used by the dialog templates of
// every language, by the plug-in's code and tests (a C++ header) and by the
// browser page (JSON).
//
//   ids NAME DIALOG_ID {
//     ControlName ID
//     ...
//   }
//
// NAME and the control names are written as in C++ (PaperPage, PaperList).
// A dialog template of that id may then write the names in place of the
// numbers (`dialog PaperPage page ...`, `combo PaperList "" ...`); it must
// carry every control of the block, and every control id it carries but -1
// and the standard buttons 1 and 2 must be one of the block's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lrc_lexer.h"

namespace lumarc {

struct DialogIds {
    std::string name;
    std::uint16_t dialogId = 0;
    std::vector<std::pair<std::string, std::uint16_t>> controls;  // in the order written

    std::optional<std::uint16_t> Find(const std::string& controlName) const;
    const std::string* NameOf(std::uint16_t controlId) const;
};

class IdTable {
  public:
    // Reads the statement after the word "ids".
    void Read(Lexer& lex);
    const DialogIds* ByName(const std::string& name) const;
    const DialogIds* ById(std::uint32_t dialogId) const;
    bool Empty() const { return dialogs_.empty(); }

    // `namespace` holds one namespace per dialog (PaperPage: paper_page) with
    // kTemplate and a constant per control (PaperList: kPaperList).
    std::string Header(const std::string& library, const std::string& nameSpace) const;
    // {"PaperPage": {"template": 110, "controls": {"PaperList": 1000, ...}}, ...}
    std::string Json() const;

  private:
    std::vector<DialogIds> dialogs_;
};

}  // namespace lumarc
