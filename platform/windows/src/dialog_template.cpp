/*
 * Converts between the packed bytes of a classic dialog template and a DialogTemplateData. Parsing
 * runs a bounds-checked cursor over the caller's bytes, and the first failed read abandons the
 * whole template, so no partial result comes out. Building appends the same fields in the same
 * order to a growing byte vector. Both sides must agree on field order, on four-byte alignment
 * before each item and on the class atoms, so a change to one needs the matching change in the
 * other.
 */
#include "dialog_template.h"

#include <cstring>

#include "platform/controls.h"
#include "platform/dialog.h"

namespace luma::windows {
namespace {

// Checked against the stored count before any item is read; a template with exactly this many is
// still accepted.
constexpr std::size_t kMostItems = 1024;
// Counted in UTF-16 units without the terminator. A longer text fails the whole parse instead of
// being cut.
constexpr std::size_t kLongestText = 4096;

class Reader {
  public:
    Reader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    bool Word(WORD* out) {
        // The cursor moves only after the check passes. Bytes are joined low first, so 34 12 reads
        // as 0x1234 whatever the host's byte order.
        if (at_ + 2 > size_) return false;
        *out = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Dword(DWORD* out) {
        WORD lo, hi;
        if (!Word(&lo) || !Word(&hi)) return false;
        *out = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Short(short* out) {
        WORD w;
        if (!Word(&w)) return false;
        *out = static_cast<short>(w);
        return true;
    }
    bool Text(std::u16string* out) {
        out->clear();
        for (;;) {
            WORD c;
            if (!Word(&c)) return false;
            if (c == 0) return true;
            if (out->size() >= kLongestText) return false;
            out->push_back(static_cast<char16_t>(c));
        }
    }
    // 0x0000: none; 0xFFFF + ordinal; else a text.
    bool NameOrOrdinal(std::u16string* text, int* ordinal) {
        *ordinal = -1;
        text->clear();
        WORD first;
        // The first word is only peeked at, because when it is neither marker it is already the
        // first character and Text must read it again. FFFF 0080 gives ordinal 128 and an empty
        // text.
        if (at_ + 2 > size_) return false;
        first = static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0x0000) {
            at_ += 2;
            return true;
        }
        if (first == 0xFFFF) {
            at_ += 2;
            WORD ord;
            if (!Word(&ord)) return false;
            *ordinal = ord;
            return true;
        }
        return Text(text);
    }
    // Rounds up to a multiple of four from the start of the data: 5 becomes 8, and 8 stays. The
    // result may lie past the end; the next read then fails.
    void AlignDword() { at_ = (at_ + 3) & ~static_cast<std::size_t>(3); }
    bool Skip(std::size_t n) {
        if (at_ + n > size_) return false;
        at_ += n;
        return true;
    }

  private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Also searched in reverse by BuildDialogTemplate, so each name should have one atom. An empty
// result means an unknown atom.
std::u16string AtomName(int atom) {
    switch (atom) {
        case 0x0080:
            return WC_BUTTONW;
        case 0x0081:
            return WC_EDITW;
        case 0x0082:
            return WC_STATICW;
        case 0x0083:
            return WC_LISTBOXW;
        case 0x0084:
            return WC_SCROLLBARW;
        case 0x0085:
            return WC_COMBOBOXW;
        default:
            return {};
    }
}

class Writer {
  public:
    void Word(WORD w) {
        bytes.push_back(static_cast<BYTE>(w & 0xFF));
        bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const std::u16string& t) {
        for (char16_t c : t) Word(static_cast<WORD>(c));
        Word(0);
    }
    // Pads relative to the start of the buffer, as Reader::AlignDword counts.
    void Align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    std::vector<BYTE> bytes;
};

}  // namespace

std::optional<DialogTemplateData> ParseDialogTemplate(const BYTE* data, std::size_t size) {
    if (!data) return std::nullopt;
    Reader r(data, size);
    DialogTemplateData d;
    WORD count = 0;
    if (!r.Dword(&d.style) || !r.Dword(&d.exStyle)) return std::nullopt;
    if ((d.style & 0xFFFF0000u) == 0xFFFF0000u)
        return std::nullopt;  // the EX form starts 1, 0xFFFF
    if (!r.Word(&count) || !r.Short(&d.x) || !r.Short(&d.y) || !r.Short(&d.cx) || !r.Short(&d.cy))
        return std::nullopt;
    if (count > kMostItems) return std::nullopt;
    std::u16string menu;
    int ordinal;
    // The menu is read only to move past it, and the next line's ordinal is dropped as well: a
    // window class given by ordinal leaves className empty, which stands for the dialog class.
    if (!r.NameOrOrdinal(&menu, &ordinal)) return std::nullopt;
    if (!r.NameOrOrdinal(&d.className, &ordinal)) return std::nullopt;
    if (!r.Text(&d.title)) return std::nullopt;
    // The font fields are present only with this style bit; reading them without it would consume
    // the first item's bytes.
    if (d.style & DS_SETFONT) {
        if (!r.Word(&d.pointSize) || !r.Text(&d.face)) return std::nullopt;
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        TemplateItem item;
        if (!r.Dword(&item.style) || !r.Dword(&item.exStyle) || !r.Short(&item.x) ||
            !r.Short(&item.y) || !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&item.id))
            return std::nullopt;
        int atom;
        if (!r.NameOrOrdinal(&item.className, &atom)) return std::nullopt;
        if (atom >= 0) {
            item.className = AtomName(atom);
            if (item.className.empty()) return std::nullopt;
        }
        if (item.className.empty()) return std::nullopt;
        if (!r.NameOrOrdinal(&item.title, &item.titleOrdinal)) return std::nullopt;
        WORD extra;
        // The creation data's length is in bytes; its content is stepped over and not kept.
        if (!r.Word(&extra) || !r.Skip(extra)) return std::nullopt;
        d.items.push_back(std::move(item));
    }
    return d;
}

std::vector<BYTE> BuildDialogTemplate(const DialogTemplateData& d) {
    Writer w;
    // A face turns the bit on, so the flag and the font fields cannot disagree. If the caller set
    // the bit without a face, the size and an empty face are still written.
    DWORD style = d.style | (d.face.empty() ? 0 : DS_SETFONT);
    w.Dword(style);
    w.Dword(d.exStyle);
    w.Word(static_cast<WORD>(d.items.size()));
    w.Word(static_cast<WORD>(d.x));
    w.Word(static_cast<WORD>(d.y));
    w.Word(static_cast<WORD>(d.cx));
    w.Word(static_cast<WORD>(d.cy));
    w.Word(0);
    if (d.className.empty())
        w.Word(0);
    else
        w.Text(d.className);
    w.Text(d.title);
    if (style & DS_SETFONT) {
        w.Word(d.pointSize);
        w.Text(d.face);
    }
    for (const auto& item : d.items) {
        w.Align();
        w.Dword(item.style);
        w.Dword(item.exStyle);
        w.Word(static_cast<WORD>(item.x));
        w.Word(static_cast<WORD>(item.y));
        w.Word(static_cast<WORD>(item.cx));
        w.Word(static_cast<WORD>(item.cy));
        w.Word(item.id);
        int atom = 0;
        // The comparison is exact, so a class name in different letter case is written as text
        // instead of as an atom.
        for (int a = 0x0080; a <= 0x0085; ++a)
            if (AtomName(a) == item.className) atom = a;
        if (atom) {
            w.Word(0xFFFF);
            w.Word(static_cast<WORD>(atom));
        } else {
            w.Text(item.className);
        }
        if (item.titleOrdinal >= 0) {
            w.Word(0xFFFF);
            w.Word(static_cast<WORD>(item.titleOrdinal));
        } else {
            w.Text(item.title);
        }
        // No creation data follows, so a template that had some does not come back byte for byte
        // after parsing and building.
        w.Word(0);
    }
    return w.bytes;
}

}  // namespace luma::windows
