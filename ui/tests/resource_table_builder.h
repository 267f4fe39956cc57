// A compiled resource table built in memory, in the layout the resource
// compiler writes, so that a test can give the loaders tables of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource_blob.h"

namespace luma::ui::testing {

// Collects strings and word lists through chained calls, then Build lays them out as one byte
// table: a header, one fixed-size entry per item, and the item data. Strings stay apart until
// Build, because sixteen neighbouring ids share one item. Build works on copies, so the builder
// can be extended and built again.
class ResourceTableBuilder {
  public:
    // String `id` (English); strings of one block of 16 are stored together.
    ResourceTableBuilder& String(int id, std::u16string text) {
        strings_.push_back({id, std::move(text)});
        return *this;
    }
    ResourceTableBuilder& Words(std::uint32_t type, std::uint32_t id,
                                const std::vector<int>& words) {
        std::vector<unsigned char> data;
        // Each word keeps its low 16 bits, so -1 is stored as FF FF.
        for (int w : words) Put(data, static_cast<std::uint16_t>(w), 2);
        items_.push_back({type, id, std::move(data)});
        return *this;
    }

    std::vector<unsigned char> Build() const {
        std::vector<Item> items = items_;
        std::vector<int> blocks;
        // Lists each block once, in order of first use. Id 37 falls in block 2 (37 / 16) as entry
        // 5.
        for (const auto& s : strings_)
            if (std::find(blocks.begin(), blocks.end(), s.id / 16) == blocks.end())
                blocks.push_back(s.id / 16);
        for (int block : blocks) {
            std::vector<unsigned char> data;
            // All 16 entries are written, since a reader can find an entry just by skipping the
            // ones before it; an unused id becomes a zero length. When an id was added twice, the
            // later text wins.
            for (int entry = 0; entry < 16; ++entry) {
                std::u16string text;
                for (const auto& s : strings_)
                    if (s.id == block * 16 + entry) text = s.text;
                Put(data, static_cast<std::uint32_t>(text.size()), 2);
                for (char16_t c : text) Put(data, c, 2);
            }
            // The stored id is the block number plus one: strings 0 to 15 are item 1, and string
            // 37 is in item 3.
            items.push_back(
                {luma::rsrc::kTypeString, static_cast<std::uint32_t>(block + 1), std::move(data)});
        }
        // Item offsets count from the start of the table, so the size of header and entries must
        // be known first. The two constants have to match the 16 header bytes and 20 bytes per
        // entry written below.
        std::uint32_t offset = luma::rsrc::kHeaderSize +
                               luma::rsrc::kEntrySize * static_cast<std::uint32_t>(items.size());
        std::vector<unsigned char> entries, data;
        for (const auto& item : items) {
            Put(entries, item.type, 4);
            Put(entries, item.id, 4);
            Put(entries, luma::rsrc::kLangEnglish, 4);
            // Read before this item's data is appended, so it is where the item starts. The size
            // that follows leaves out the padding: a 6-byte item is recorded as 6 but moves the
            // next one on by 8.
            Put(entries, offset + static_cast<std::uint32_t>(data.size()), 4);
            Put(entries, static_cast<std::uint32_t>(item.data.size()), 4);
            data.insert(data.end(), item.data.begin(), item.data.end());
            while (data.size() % 4) data.push_back(0);
        }
        std::vector<unsigned char> table{'L', 'R', 'S', 'C'};
        Put(table, luma::rsrc::kVersion, 4);
        Put(table, offset + static_cast<std::uint32_t>(data.size()), 4);
        Put(table, static_cast<std::uint32_t>(items.size()), 4);
        table.insert(table.end(), entries.begin(), entries.end());
        table.insert(table.end(), data.begin(), data.end());
        return table;
    }

  private:
    struct Item {
        std::uint32_t type;
        std::uint32_t id;
        std::vector<unsigned char> data;
    };
    struct Text {
        int id;
        std::u16string text;
    };
    // Writes the low `bytes` bytes, lowest first: 0x1234 in two bytes is 34 12. `bytes` must not
    // exceed 4, the width of the value.
    static void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    std::vector<Item> items_;
    std::vector<Text> strings_;
};

}  // namespace luma::ui::testing
