/*
 * Gives the settings tests their resource modules and printers. ResourceTableBuilder collects
 * resources as raw bytes: string blocks are turned into words, words into bytes, and Open lays
 * everything out as one table and opens it as a module. The shipped tables are opened once each
 * and shared by the whole process, as is the spooler in which AddPrinter registers its printers.
 * FreshDefaults uses that spooler to get the defaults of a printer without a stored record, and
 * removes the printer again.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>

#include "platform/resource_blob.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/load_defaults.h"

LUMA_DECLARE_RESOURCES(lumarender);
LUMA_DECLARE_RESOURCES(lumaui);

namespace luma::settings::testing {
namespace {
// Overwrites four bytes that must already exist; it does not grow the vector. 301 (0x12D) is
// stored as 2D 01 00 00.
void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

// The static opens the table on the first call, and later calls return the same handle, so tests
// can compare handles and pointers into the table.
HMODULE RenderModule() {
    static HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so");
    return module;
}

HMODULE UiModule() {
    static HMODULE module = LumaOpenResourceBlob(luma_resources_lumaui, u"lumaui.so");
    return module;
}

ResourceTableBuilder& ResourceTableBuilder::Words(int type, int id, const std::vector<int>& words,
                                                  std::uint32_t language) {
    std::vector<std::uint8_t> data;
    for (int w : words) {
        // Negative words keep their two's complement bits: -1 becomes FF FF.
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(w));
        data.push_back(static_cast<std::uint8_t>(u & 0xFF));
        data.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return Bytes(type, id, data, language);
}

// Type, id and language together form the key. An item with the same key is removed before the new
// one is appended, so there is at most one per key, and a replaced item moves to the end of the
// table. The same id in another language stays as a separate item.
ResourceTableBuilder& ResourceTableBuilder::Bytes(int type, int id,
                                                  const std::vector<std::uint8_t>& bytes,
                                                  std::uint32_t language) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->type == static_cast<std::uint32_t>(type) &&
            it->id == static_cast<std::uint32_t>(id) && it->language == language) {
            items_.erase(it);
            break;
        }
    items_.push_back(
        {static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(id), language, bytes});
    return *this;
}

ResourceTableBuilder& ResourceTableBuilder::StringBlock(int blockId,
                                                        const std::vector<std::u16string>& entries,
                                                        std::uint32_t language) {
    std::vector<int> words;
    for (const auto& text : entries) {
        // Each entry is its length followed by its units, without a terminator: "x" gives the
        // words 1, 0x78, and an empty text the single word 0.
        words.push_back(static_cast<int>(text.size()));
        for (char16_t c : text) words.push_back(static_cast<std::int16_t>(c));
    }
    return Words(6, blockId, words, language);
}

// Call this before making changes, since it replaces items already added under the same keys.
ResourceTableBuilder& ResourceTableBuilder::ShippedTables() {
    Words(500, 301, {304, 304, 240, 0, 1, 0, 202, 1, 1, 5, 292, 293, 294, 295, 296});
    Words(500, 302, {304, 304, 240, 1, 1, 0, 202, 1, 1, 5, 292, 293, 294, 295, 296});
    Words(600, 301, {292, 93, 133, 0, 0, 0, 0, 1, 0, 1, 1592, 1112, 1, 1112, 1592, 304, 304, 0});
    Words(600, 302, {293, 106, 158, 0, 0, 0, 0, 1, 1, 1, 1892, 1268, 1, 1268, 1892, 304, 304, 0});
    Words(600, 303, {294, 158, 233, 0, 0, 0, 0, 0, 2, 3, 1892, 2788, 1, 1892, 2788, 304, 304, 0});
    Words(600, 304, {295, 133, 182, 0, 0, 0, 0, 0, 2, 3, 1592, 2176, 1, 1592, 2176, 304, 304, 0});
    Words(600, 305, {296, 106, 158, 0, 0, 0, 0, 1, 0, 0, 1892, 1268, 1, 1268, 1892, 304, 304, 1});
    // Strings 16 and 17 are the only texts here; block 51 with strings 800 and 801 is not
    // included.
    std::vector<std::u16string> block(16);
    block[0] = kScsiDriver;
    block[1] = kUsbDriver;
    return StringBlock(2, block);
}

HMODULE ResourceTableBuilder::Open() {
    // Modules keep pointers into their table: keep every table for the process.
    static std::list<std::vector<std::uint8_t>> tables;
    // A list does not move its elements, so tables opened earlier stay where they are when another
    // is added.
    std::vector<std::uint8_t>& table = tables.emplace_back();
    // The directory's size is fixed by the number of items, so space for it is reserved first and
    // the data goes behind it.
    const std::size_t header = rsrc::kHeaderSize + rsrc::kEntrySize * items_.size();
    table.resize(header);
    std::memcpy(table.data(), rsrc::kMagic, 4);
    PutLe32(table, 4, rsrc::kVersion);
    PutLe32(table, 12, static_cast<std::uint32_t>(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        while (table.size() % 4) table.push_back(0);
        const std::size_t e = rsrc::kHeaderSize + i * rsrc::kEntrySize;
        PutLe32(table, e, items_[i].type);
        PutLe32(table, e + 4, items_[i].id);
        PutLe32(table, e + 8, items_[i].language);
        // The current size is this item's offset. It has to be taken after the padding to a
        // multiple of 4 and before the data is appended.
        PutLe32(table, e + 12, static_cast<std::uint32_t>(table.size()));
        PutLe32(table, e + 16, static_cast<std::uint32_t>(items_[i].data.size()));
        table.insert(table.end(), items_[i].data.begin(), items_[i].data.end());
    }
    // The total size is known only once all data is in place.
    PutLe32(table, 8, static_cast<std::uint32_t>(table.size()));
    return LumaOpenResourceBlob(table.data(), u"test.so");
}

HANDLE AddPrinter(const std::u16string& name, const std::u16string& driver,
                  const std::vector<std::uint8_t>& storedRecord) {
    luma::spooler::PrinterRecord printer;
    printer.name = name;
    printer.driverName = driver;
    printer.portName = u"LPT1:";
    printer.devMode = storedRecord;
    EXPECT_TRUE(luma::spooler::Spooler::Instance().AddPrinter(printer));
    HANDLE handle = nullptr;
    // OpenPrinterW takes a pointer to writable characters, so it gets a copy of the const name.
    std::u16string copy = name;
    EXPECT_TRUE(OpenPrinterW(copy.data(), &handle, nullptr));
    return handle;
}

// Copies the record's memory as it is, in the form AddPrinter takes for a stored record.
std::vector<std::uint8_t> Bytes(const DriverDevMode& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return {p, p + sizeof record};
}

DriverDevMode FreshDefaults(const std::u16string& driver, const std::u16string& name) {
    auto& spooler = luma::spooler::Spooler::Instance();
    // A printer of this name left from earlier could carry a stored record, so it is removed
    // first.
    spooler.RemovePrinter(name);
    HANDLE printer = AddPrinter(name, driver);
    DriverDevMode record;
    EXPECT_TRUE(LoadDefaults(record, printer));
    // The handle is closed before its printer is removed from the spooler.
    ClosePrinter(printer);
    spooler.RemovePrinter(name);
    return record;
}

}  // namespace luma::settings::testing
