// Reads a classic DLGTEMPLATE back, for the tests of the compiler and of the
// built libraries' templates.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lumarc::testing {

// One control of a template. className is filled just when atom is 0, and a title is either an
// ordinal or a text: with an ordinal the text stays empty.
struct Item {
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::uint16_t atom = 0;  // 0: a class name
    std::u16string className;
    std::optional<std::uint16_t> ordinal;  // a resource id as the title
    std::u16string text;
};

// points and face keep their defaults unless the style says that a font follows.
struct Dialog {
    std::uint32_t style = 0, exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption, face;
    std::uint16_t points = 0;
    std::vector<Item> items;
    // Gives the first item with this id, or null. The pointer goes into items and is lost when
    // that vector changes or the dialog goes away.
    const Item* Find(std::uint16_t id) const {
        for (const Item& i : items)
            if (i.id == id) return &i;
        return nullptr;
    }
};

// Walks the bytes front to back without owning them, so the buffer must outlive the reader.
class Reader {
  public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint16_t Word() {
        // The check comes before the read and the move, so a short template throws with the
        // position unchanged.
        if (at_ + 2 > size_) throw std::out_of_range("template ends early");
        const std::uint16_t v = static_cast<std::uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t Dword() { return Word() | static_cast<std::uint32_t>(Word()) << 16; }
    std::u16string Text() {
        std::u16string s;
        // The closing zero is consumed too, so an empty text still takes one word.
        for (std::uint16_t u = Word(); u; u = Word()) s.push_back(static_cast<char16_t>(u));
        return s;
    }
    // Counts from the start of the buffer, not from its address: 5 becomes 8, and 8 stays.
    void Align() { at_ = (at_ + 3) & ~std::size_t{3}; }
    std::size_t At() const { return at_; }

  private:
    const unsigned char* data_;
    std::size_t size_, at_ = 0;
};

inline Dialog ReadDialog(const unsigned char* data, std::size_t size) {
    Reader r(data, size);
    Dialog d;
    d.style = r.Dword();
    d.exStyle = r.Dword();
    const std::uint16_t count = r.Word();
    d.x = static_cast<std::int16_t>(r.Word());
    d.y = static_cast<std::int16_t>(r.Word());
    d.cx = static_cast<std::int16_t>(r.Word());
    d.cy = static_cast<std::int16_t>(r.Word());
    if (r.Word() != 0) throw std::runtime_error("menu");
    if (r.Word() != 0) throw std::runtime_error("class");
    d.caption = r.Text();
    // The font fields exist only with this style bit. Reading them without it would eat the start
    // of the first item.
    if (d.style & 0x40) {
        d.points = r.Word();
        d.face = r.Text();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each item starts on a 4-byte boundary. Aligning before an item and not after it lets the
        // size check at the end be exact.
        r.Align();
        Item item;
        item.style = r.Dword();
        item.exStyle = r.Dword();
        item.x = static_cast<std::int16_t>(r.Word());
        item.y = static_cast<std::int16_t>(r.Word());
        item.cx = static_cast<std::int16_t>(r.Word());
        item.cy = static_cast<std::int16_t>(r.Word());
        item.id = r.Word();
        // 0xFFFF announces a number in the next word. Any other value is already the first
        // character of a name, and 0 is an empty one.
        std::uint16_t first = r.Word();
        if (first == 0xFFFF) {
            item.atom = r.Word();
        } else {
            while (first) {
                item.className.push_back(static_cast<char16_t>(first));
                first = r.Word();
            }
        }
        first = r.Word();
        if (first == 0xFFFF) {
            item.ordinal = r.Word();
        } else {
            while (first) {
                item.text.push_back(static_cast<char16_t>(first));
                first = r.Word();
            }
        }
        // This word is the length of extra data; a template that has some is refused, not skipped.
        if (r.Word() != 0) throw std::runtime_error("creation data");
        d.items.push_back(item);
    }
    if (r.At() != size) throw std::runtime_error("bytes after the last item");
    return d;
}

}  // namespace lumarc::testing
