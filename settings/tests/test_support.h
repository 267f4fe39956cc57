// Shared helpers of the settings tests: the plug-ins' compiled resource
// tables, hand-built tables for cases the shipped ones do not have, and
// printers in the spooler stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings::testing {

inline constexpr char16_t kScsiDriver[] = u"VELDRAN LUMETRA-DX(SCSI)";
inline constexpr char16_t kUsbDriver[] = u"VELDRAN LUMETRA-DX(LPT/USB)";

HMODULE RenderModule();  // lumarender's table, opened as a resource module
HMODULE UiModule();      // lumaui's table

// Builds a resource table in memory, in the layout the resource compiler writes.
class ResourceTableBuilder {
  public:
    ResourceTableBuilder& Words(int type, int id, const std::vector<int>& words,
                                std::uint32_t language = 0);
    ResourceTableBuilder& Bytes(int type, int id, const std::vector<std::uint8_t>& bytes,
                                std::uint32_t language = 0);
    // A string block exactly as given (entries may be fewer than 16).
    ResourceTableBuilder& StringBlock(int blockId, const std::vector<std::u16string>& entries,
                                      std::uint32_t language = 0);
    // The shipped tables of both models and all five papers, with the given
    // changes applied afterwards (a later Words for the same id replaces it).
    ResourceTableBuilder& ShippedTables();
    // Opens the table as a module; the table lives as long as the process.
    HMODULE Open();

  private:
    struct Item {
        std::uint32_t type, id, language;
        std::vector<std::uint8_t> data;
    };
    std::vector<Item> items_;
};

// A printer in the spooler stand-in, opened; the handle is closed by the caller.
HANDLE AddPrinter(const std::u16string& name, const std::u16string& driver,
                  const std::vector<std::uint8_t>& storedRecord = {});

std::vector<std::uint8_t> Bytes(const DriverDevMode& record);

// The record LoadDefaults builds for a fresh printer of the SCSI or USB model.
DriverDevMode FreshDefaults(const std::u16string& driver, const std::u16string& name = u"P");

}  // namespace luma::settings::testing
