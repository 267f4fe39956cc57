/*
 * Turns one dialog statement of a resource script into the bytes of a dialog template.
 * CompileDialog reads the heading, writes the template's header and then hands each control to
 * CompileControl, which appends its item to the same buffer. Tokens are consumed strictly left to
 * right, and a mistake stops the work through Fail with file and line. The set of ids and the kind
 * of the last control are carried from one control to the next, for the rules that span several of
 * them. The number of items, and whether a named dialog has all its controls, are settled after
 * the closing brace.
 */
#include "dialog_template.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace lumarc {
namespace {

// Window, dialog and control styles with the platform's values.
constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                        WS_DISABLED = 0x08000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                        WS_VSCROLL = 0x00200000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000,
                        WS_TABSTOP = 0x00010000;
constexpr std::uint32_t DS_3DLOOK = 0x0004, DS_SETFONT = 0x0040, DS_MODALFRAME = 0x0080,
                        DS_CENTER = 0x0800;
// These are values of one type field and not separate flags; BS_DEFPUSHBUTTON can be ORed in later
// because BS_PUSHBUTTON is 0.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_AUTOCHECKBOX = 0x3,
                        BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9;
constexpr std::uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3,
                        SS_BLACKFRAME = 0x7, SS_BITMAP = 0xE, SS_NOPREFIX = 0x80;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800, ES_NUMBER = 0x2000;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr std::uint32_t UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4, UDS_AUTOBUDDY = 0x10,
                        UDS_ARROWKEYS = 0x20;
constexpr std::uint32_t TBS_AUTOTICKS = 0x1;

// Numbers of the predefined window classes, written in place of a class name.
constexpr std::uint16_t kAtomButton = 0x80, kAtomEdit = 0x81, kAtomStatic = 0x82,
                        kAtomComboBox = 0x85;

// What a control word stands for. Exactly one way of naming the class is used: className is read
// when atom is 0 and is null otherwise.
struct Kind {
    std::uint16_t atom;  // 0: a class name
    const char16_t* className;
    // Added to the child and visible bits that each control starts with.
    std::uint32_t style;
    bool ordinalText;  // the text is a resource id
};

// The table also marks where a control ends: a word found here closes the flags of the control
// before it. A new kind must therefore not share its name with a flag.
const std::map<std::string, Kind>& Kinds() {
    static const std::map<std::string, Kind> kinds{
        {"label", {kAtomStatic, nullptr, SS_LEFT, false}},
        {"icon", {kAtomStatic, nullptr, SS_ICON, true}},
        {"picture", {kAtomStatic, nullptr, SS_BITMAP, true}},
        {"frame", {kAtomStatic, nullptr, SS_BLACKFRAME, false}},
        {"groupbox", {kAtomButton, nullptr, BS_GROUPBOX, false}},
        {"button", {kAtomButton, nullptr, BS_PUSHBUTTON, false}},
        {"check", {kAtomButton, nullptr, BS_AUTOCHECKBOX, false}},
        {"radio", {kAtomButton, nullptr, BS_AUTORADIOBUTTON, false}},
        {"edit", {kAtomEdit, nullptr, ES_AUTOHSCROLL | WS_BORDER, false}},
        {"combo", {kAtomComboBox, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, false}},
        {"updown",
         {0, u"msctls_updown32", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
          false}},
        {"slider", {0, u"msctls_trackbar32", TBS_AUTOTICKS, false}},
    };
    return kinds;
}

// Writes UTF-16, low byte first, with a terminating zero; empty text is thus just the two zero
// bytes.
void PutText(std::vector<std::uint8_t>& out, const std::u16string& text) {
    for (char16_t u : text) PutLe(out, u, 2);
    PutLe(out, 0, 2);
}

// Counts from the start of the buffer, which must therefore hold the template from its first byte
// on. A size of 30 grows to 32, and 32 stays.
void Align4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

// The template stores positions and sizes as signed 16-bit numbers, so anything wider is refused
// here rather than cut off by the cast.
std::int16_t Coordinate(Lexer& lex) {
    Token t = Expect(lex, Token::Number);
    if (t.value < -32768 || t.value > 32767)
        Fail(lex.File(), t.line, "coordinate out of range: " + t.text);
    return static_cast<std::int16_t>(t.value);
}

// The limit is compared in 64 bits, so values with the top bit set, such as 0x80000000, are still
// positive and pass.
std::uint32_t StyleBits(Lexer& lex) {
    Token t = Expect(lex, Token::Number);
    if (t.value < 0 || t.value > 0xFFFFFFFFLL)
        Fail(lex.File(), t.line, "style out of range: " + t.text);
    return static_cast<std::uint32_t>(t.value);
}

// The standard buttons keep their numbers in every dialog.
constexpr long long kIdOk = 1, kIdCancel = 2;

// A control's id: a number, or a name of the dialog's `ids` block.
long long ControlId(Lexer& lex, const DialogIds* names) {
    Token id = lex.Next();
    if (id.kind == Token::Name) {
        // Without a block there are no names to look in, so a name fails in the same way as an
        // unknown one.
        auto value = names ? names->Find(id.text) : std::nullopt;
        if (!value) Fail(lex.File(), id.line, "no control named " + id.text + " in this dialog");
        return *value;
    }
    if (id.kind != Token::Number) Fail(lex.File(), id.line, "expected a control id");
    // 65535 is left out because -1 is written as 0xFFFF, and the two could not be told apart in
    // the template.
    if (id.value < -1 || id.value > 0xFFFE)
        Fail(lex.File(), id.line, "control id is -1 or 0..65534");
    // In a dialog with a block, a number other than -1, 1 and 2 fails in any case; the lookup just
    // picks the message. With Landscape as 1002, writing 1002 is answered with that name.
    if (names && id.value != -1 && id.value != kIdOk && id.value != kIdCancel) {
        const std::string* name = names->NameOf(static_cast<std::uint16_t>(id.value));
        Fail(lex.File(), id.line,
             name ? "control " + id.text + " is written by its name " + *name
                  : "control " + id.text + " has no name in the dialog's ids");
    }
    return id.value;
}

// Reads id, text, position, size and flags of one control whose kind word has already been taken,
// and appends its item to out. Nothing is written until the whole control has been checked.
void CompileControl(Lexer& lex, const Token& kindToken, std::vector<std::uint8_t>& out,
                    const DialogIds* names, std::set<long long>& ids, std::string& previousKind) {
    const auto found = Kinds().find(kindToken.text);
    if (found == Kinds().end())
        Fail(lex.File(), kindToken.line, "unknown control kind '" + kindToken.text + "'");
    // An up-down takes the control before it as its buddy.
    if (kindToken.text == "updown" && previousKind != "edit")
        Fail(lex.File(), kindToken.line, "an updown follows the edit it belongs to");
    // Set after the check above, so a second updown directly behind the first is refused: the
    // control before it is then an updown and not an edit.
    previousKind = kindToken.text;
    const Kind& kind = found->second;
    // The line is noted before the id is consumed, because ControlId returns the bare number and
    // the message for a repeated id needs the place.
    const int idLine = lex.Peek().line;
    const long long id = ControlId(lex, names);
    // -1 stays out of the set, so any number of controls may carry it. Names arrive here as
    // numbers, so the set compares ids however they were written.
    if (id != -1 && !ids.insert(id).second)
        Fail(lex.File(), idLine, "control id " + std::to_string(id) + " used twice in one dialog");
    Token text = lex.Next();
    // Icons and pictures take a resource number where the other kinds take quoted text.
    if (kind.ordinalText ? text.kind != Token::Number : text.kind != Token::String)
        Fail(lex.File(), text.line,
             kind.ordinalText ? "expected a resource id" : "expected the control's text");
    if (kind.ordinalText && (text.value < 1 || text.value > 0xFFFF))
        Fail(lex.File(), text.line, "resource id out of range");
    // Declarators are initialised one after another, so the four reads follow the script. As
    // arguments of a single call their order would not be guaranteed.
    const std::int16_t x = Coordinate(lex), y = Coordinate(lex), cx = Coordinate(lex),
                       cy = Coordinate(lex);
    std::uint32_t style = WS_CHILD | WS_VISIBLE | kind.style, exStyle = 0;
    // The next token is looked at before it is taken, so the closing brace or the word of the next
    // control is left for CompileDialog.
    while (true) {
        Token flag = lex.Peek();
        if (flag.kind != Token::Name || Kinds().count(flag.text)) break;
        lex.Next();
        // Flags act in the order written. They set bits, except hidden, which clears WS_VISIBLE; a
        // later style value containing that bit would show the control again.
        const std::string& f = flag.text;
        if (f == "group")
            style |= WS_GROUP;
        else if (f == "tabstop")
            style |= WS_TABSTOP;
        else if (f == "disabled")
            style |= WS_DISABLED;
        else if (f == "hidden")
            style &= ~WS_VISIBLE;
        else if (f == "default" && kindToken.text == "button")
            style |= BS_DEFPUSHBUTTON;
        else if (f == "readonly" && kindToken.text == "edit")
            style |= ES_READONLY;
        else if (f == "number" && kindToken.text == "edit")
            style |= ES_NUMBER;
        else if (f == "center" && kindToken.text == "label")
            style |= SS_CENTER;
        else if (f == "right" && kindToken.text == "label")
            style |= SS_RIGHT;
        else if (f == "noprefix" && kindToken.text == "label")
            style |= SS_NOPREFIX;
        else if (f == "style")
            style |= StyleBits(lex);
        else if (f == "exstyle")
            exStyle |= StyleBits(lex);
        else
            Fail(lex.File(), flag.line, "flag '" + f + "' does not apply to a " + kindToken.text);
    }
    // Items must start on a 4-byte boundary. Padding goes in front of an item, so none is left
    // behind the last one.
    Align4(out);
    PutLe(out, style, 4);
    PutLe(out, exStyle, 4);
    // The cast to unsigned keeps just the 16 stored bits: -1 becomes FF FF.
    for (std::int16_t v : {x, y, cx, cy}) PutLe(out, static_cast<std::uint16_t>(v), 2);
    PutLe(out, static_cast<std::uint16_t>(id), 2);
    // The word 0xFFFF tells the reader that a class number follows; without it the field is read
    // as a terminated name.
    if (kind.atom) {
        PutLe(out, 0xFFFF, 2);
        PutLe(out, kind.atom, 2);
    } else {
        PutText(out, kind.className);
    }
    // The same marker announces a resource number instead of text: 105 is written as FF FF 69 00.
    if (kind.ordinalText) {
        PutLe(out, 0xFFFF, 2);
        PutLe(out, static_cast<std::uint16_t>(text.value), 2);
    } else {
        PutText(out, Utf8ToUtf16(text.text, lex.File(), text.line));
    }
    PutLe(out, 0, 2);  // no creation data
}

}  // namespace

// Expects the word "dialog" to have been consumed. Returns the dialog's id and its template, and
// stops at the closing brace, so the lexer stands at the next statement.
std::pair<std::uint32_t, std::vector<std::uint8_t>> CompileDialog(Lexer& lex,
                                                                  const IdTable& table) {
    Token id = lex.Next();
    const DialogIds* names = nullptr;
    if (id.kind == Token::Name) {
        names = table.ByName(id.text);
        if (!names) Fail(lex.File(), id.line, "no dialog named " + id.text);
        // The number replaces the name here, so the return at the end serves both spellings.
        id.value = names->dialogId;
    } else if (id.kind == Token::Number) {
        if (id.value < 1 || id.value > 0xFFFF) Fail(lex.File(), id.line, "dialog id is 1..65535");
        // A dialog written by number is still held to its block. When the table has none for it,
        // names stays null and control numbers are taken as they are.
        names = table.ById(static_cast<std::uint32_t>(id.value));
    } else {
        Fail(lex.File(), id.line, "expected a dialog id");
    }
    Token form = Expect(lex, Token::Name);
    // DS_SETFONT promises a point size and a face name in the header, which is why the font is
    // required in the script. The style flag can add bits but not take this one away.
    std::uint32_t style = DS_SETFONT | DS_3DLOOK | WS_CAPTION;
    if (form.text == "page")
        style |= WS_CHILD;
    else if (form.text == "modal")
        style |= WS_POPUP | DS_MODALFRAME | WS_SYSMENU;
    else
        Fail(lex.File(), form.line, "a dialog is a page or modal");
    const std::int16_t cx = Coordinate(lex), cy = Coordinate(lex);
    Token caption = Expect(lex, Token::String);
    Token fontWord = Expect(lex, Token::Name);
    if (fontWord.text != "font") Fail(lex.File(), fontWord.line, "expected font POINTS \"Face\"");
    Token points = Expect(lex, Token::Number);
    if (points.value < 1 || points.value > 72)
        Fail(lex.File(), points.line, "font size is 1..72 points");
    Token face = Expect(lex, Token::String);
    std::int16_t x = 0, y = 0;
    // Dialog flags may come in any order up to the brace; without "at" the position stays 0, 0.
    while (true) {
        Token t = lex.Next();
        if (t.kind == Token::Open) break;
        if (t.kind != Token::Name) Fail(lex.File(), t.line, "expected a dialog flag or '{'");
        if (t.text == "at") {
            x = Coordinate(lex);
            y = Coordinate(lex);
        } else if (t.text == "center") {
            style |= DS_CENTER;
        } else if (t.text == "style") {
            style |= StyleBits(lex);
        } else {
            Fail(lex.File(), t.line, "unknown dialog flag '" + t.text + "'");
        }
    }
    std::set<long long> ids;
    std::string previousKind;
    std::size_t count = 0;
    int closeLine = id.line;
    // Items are aligned relative to the template's start; the header is
    // aligned afterwards to the same boundary, so the items are compiled
    // behind a header of known size.
    std::vector<std::uint8_t> header;
    PutLe(header, style, 4);
    PutLe(header, 0, 4);
    // The number of items is not known yet, so its place is remembered and two zero bytes hold it
    // open.
    const std::size_t countAt = header.size();
    PutLe(header, 0, 2);
    for (std::int16_t v : {x, y, cx, cy}) PutLe(header, static_cast<std::uint16_t>(v), 2);
    PutLe(header, 0, 2);  // no menu
    PutLe(header, 0, 2);  // the standard dialog class
    // The reader expects caption, point size and face in this order, right behind the menu and
    // class words.
    PutText(header, Utf8ToUtf16(caption.text, lex.File(), caption.line));
    PutLe(header, static_cast<std::uint16_t>(points.value), 2);
    PutText(header, Utf8ToUtf16(face.text, lex.File(), face.line));
    while (true) {
        Token t = lex.Next();
        if (t.kind == Token::Close) {
            closeLine = t.line;
            break;
        }
        if (t.kind != Token::Name) Fail(lex.File(), t.line, "expected a control kind or '}'");
        // The header itself is passed as the output, so an item's alignment is measured from the
        // start of the template.
        CompileControl(lex, t, header, names, ids, previousKind);
        // The count has a field of 16 bits, so one control more than 65535 would wrap it to 0.
        if (++count > 0xFFFF) Fail(lex.File(), t.line, "too many controls");
    }
    // Controls may be written in any order, so a missing one can be known only now. The message
    // points at the closing brace, where it would have to be added.
    if (names)
        for (const auto& [name, controlId] : names->controls)
            if (!ids.count(controlId))
                Fail(lex.File(), closeLine, "the template of " + names->name + " lacks " + name);
    // Low byte first: 300 controls, 0x012C, become 2C 01.
    header[countAt] = static_cast<std::uint8_t>(count);
    header[countAt + 1] = static_cast<std::uint8_t>(count >> 8);
    return {static_cast<std::uint32_t>(id.value), std::move(header)};
}

}  // namespace lumarc
