/*
 * Turns a JSON text into a `Scenario` for the simulated SCSI and LPT printers, and refuses with
 * `Error::Input` what it does not know or cannot fit. Control runs from `LoadScenario`, which vets
 * the file, to `ParseScenario`, then to one parser per section, and from there to one parser per
 * entry of a "faults" list. The parsers write into a default-constructed `Scenario`, so an absent
 * key keeps the default already there. A `where` string grows on the way down and names the
 * offending element in the message.
 */
#include "sim/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/bytes.h"

namespace luma::sim {
namespace {

using nlohmann::json;

// Being `[[noreturn]]`, it lets callers use the checked value right after the call without an else
// branch. A new check must throw as well, or the code behind it would go on with bad input.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Error::Input(where + ": " + what);
}

// Takes a JSON integer or a string, because JSON itself has no hexadecimal literals: "0x1F" gives
// 31. A fraction such as 1.5 is neither and is refused.
std::uint64_t Number(const json& value, const std::string& where, std::uint64_t max) {
    std::uint64_t n = 0;
    // The JSON library also answers yes to `is_number_integer` for unsigned values, so the
    // unsigned case has to come first. Values above the signed 64-bit range would not survive the
    // second branch.
    if (value.is_number_unsigned()) {
        n = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        if (value.get<std::int64_t>() < 0) Fail(where, "must not be negative");
        n = static_cast<std::uint64_t>(value.get<std::int64_t>());
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        try {
            // Base 0 lets the prefix choose: "0x10" is 16, "10" is 10 and "010" is octal 8.
            n = std::stoull(text, &used, 0);
        } catch (const std::exception&) {
            Fail(where, "not a number: " + text);
        }
        // `stoull` stops quietly at the first character it cannot use. For "12ab" `used` is 2
        // while the size is 4, so the trailing text is caught here.
        if (used != text.size()) Fail(where, "not a number: " + text);
    } else {
        Fail(where, "expected a number");
    }
    // Callers cast the result to a narrower type, so the bound has to be checked while the value
    // still has 64 bits.
    if (n > max) Fail(where, "out of range");
    return n;
}

// Every key of the object must be one of `known`: a misspelt key would
// otherwise leave a default in place without a word.
void OnlyKeys(const json& object, std::initializer_list<const char*> known,
              const std::string& where) {
    // This check also serves the callers, which go on to look up keys and rely on having an
    // object.
    if (!object.is_object()) Fail(where, "expected an object");
    for (const auto& item : object.items()) {
        bool found = false;
        for (const char* key : known) found = found || item.key() == key;
        if (!found) Fail(where + "." + item.key(), "unknown key");
    }
}

// The keys a fault of one kind takes beyond those of every kind: a key of
// another kind would be taken without effect.
void OnlyKindKeys(const json& fault, std::initializer_list<const char*> common,
                  std::initializer_list<const char*> ofKind, const std::string& kind,
                  const std::string& where) {
    // Expects `OnlyKeys` to have run before, so that a misspelt key is reported as unknown and
    // only real keys of another kind get this message. For example, "senseKey" in a busy fault
    // passes `OnlyKeys` and fails here.
    for (const auto& item : fault.items()) {
        bool found = false;
        for (const char* key : common) found = found || item.key() == key;
        for (const char* key : ofKind) found = found || item.key() == key;
        if (!found) Fail(where + "." + item.key(), "does not apply to a fault of kind " + kind);
    }
}

// Only JSON true and false count; 1 or "true" is an error, not a truthy value.
bool Flag(const json& object, const char* key, bool fallback, const std::string& where) {
    if (!object.contains(key)) return fallback;
    if (!object.at(key).is_boolean()) Fail(where + "." + key, "expected true or false");
    return object.at(key).get<bool>();
}

// Checks only that the name is a string. Whether the kind exists is decided by the caller's chain
// of comparisons.
std::string Kind(const json& fault, const char* fallback, const std::string& where) {
    if (!fault.contains("kind")) return fallback;
    if (!fault.at("kind").is_string()) Fail(where + ".kind", "expected the name of a kind");
    return fault.at("kind").get<std::string>();
}

// The bound comes from the target's own type, so the cast cannot cut a value short: 256 for a
// `std::uint8_t` field fails as out of range instead of becoming 0. A key set to null is present
// and therefore an error, not a request for the default.
template <typename T>
void Read(const json& object, const char* key, T& target, const std::string& where) {
    if (!object.contains(key)) return;
    target =
        static_cast<T>(Number(object.at(key), where + "." + key, std::numeric_limits<T>::max()));
}

std::vector<std::uint8_t> Hex(const json& value, const std::string& where) {
    if (!value.is_string()) Fail(where, "expected a hex string");
    std::vector<std::uint8_t> bytes;
    if (!ParseHex(value.get<std::string>(), bytes)) Fail(where, "bad hex");
    return bytes;
}

std::array<std::uint8_t, 3> Code(const json& value, const std::string& where) {
    std::vector<std::uint8_t> bytes = Hex(value, where);
    // Must precede the indexing below, which assumes exactly three bytes.
    if (bytes.size() != 3) Fail(where, "a status code has 3 bytes");
    return {bytes[0], bytes[1], bytes[2]};
}

// Pads a given string with spaces to the full width, so "AB" at width 4 becomes "AB" and two
// spaces. `ScsiPrinter::Inquiry` copies fixed widths out of these strings and depends on it. The
// fallback is returned as it is, so a default must already have the full width.
std::string Text(const json& object, const char* key, std::string fallback, std::size_t width,
                 const std::string& where) {
    if (!object.contains(key)) return fallback;
    if (!object.at(key).is_string()) Fail(where + "." + key, "expected a string");
    std::string text = object.at(key).get<std::string>();
    if (text.size() > width)
        Fail(where + "." + key, "longer than " + std::to_string(width) + " bytes");
    text.resize(width, ' ');
    return text;
}

// A count of -1 stands for "forever". `Number` refuses negative integers, so in JSON that state is
// asked for with the flag or comes from `defaultCount`.
FaultDuration Duration(const json& fault, const std::string& where, std::int64_t defaultCount) {
    FaultDuration d;
    d.count = defaultCount;
    if (fault.contains("count"))
        d.count = static_cast<std::int64_t>(Number(fault.at("count"), where + ".count", 1u << 30));
    // Read after the count, so the flag wins: count 3 with forever true gives -1. Setting it to
    // false does not undo a default of -1; only an explicit count does.
    if (Flag(fault, "forever", false, where)) d.count = -1;
    d.untilRetry = Flag(fault, "untilRetry", false, where);
    return d;
}

// Keys are checked twice: first against all keys of any SCSI fault, then, once the kind is known,
// against those that have an effect for it. A new key must be added to both lists.
ScsiFault ParseScsiFault(const json& f, const std::string& where) {
    OnlyKeys(f,
             {"kind", "count", "forever", "untilRetry", "senseKey", "sense", "opcodes", "atCommand",
              "occurrence", "afterPrints"},
             where);
    const std::string kind = Kind(f, "sense", where);
    ScsiFault fault;
    std::int64_t defaultCount = 1;
    // Each kind keeps a default count of 1 except vanish, which lasts without limit unless a count
    // is given.
    if (kind == "sense")
        fault.kind = ScsiFaultKind::Sense;
    else if (kind == "busy")
        fault.kind = ScsiFaultKind::Busy;
    else if (kind == "busyStatus")
        fault.kind = ScsiFaultKind::BusyStatus;
    else if (kind == "unitAttention")
        fault.kind = ScsiFaultKind::UnitAttention;
    else if (kind == "notReady")
        fault.kind = ScsiFaultKind::NotReady;
    else if (kind == "vanish")
        fault.kind = ScsiFaultKind::Vanish, defaultCount = -1;
    else
        Fail(where + ".kind", "unknown kind " + kind);
    OnlyKindKeys(f,
                 {"kind", "count", "forever", "untilRetry", "opcodes", "atCommand", "occurrence",
                  "afterPrints"},
                 fault.kind == ScsiFaultKind::Sense
                     ? std::initializer_list<const char*>{"senseKey", "sense"}
                     : std::initializer_list<const char*>{},
                 kind, where);
    Read(f, "senseKey", fault.senseKey, where);
    Read(f, "sense", fault.senseCode, where);
    // Since sense is the default kind, an empty fault object ends up here and is refused. The
    // sense key may be left out; the code may not.
    if (fault.kind == ScsiFaultKind::Sense && !f.contains("sense"))
        Fail(where, "a sense fault needs \"sense\"");
    if (f.contains("opcodes")) {
        // Looping over a JSON scalar would visit that one value, so without this check a bare
        // number would pass as a list.
        if (!f.at("opcodes").is_array()) Fail(where + ".opcodes", "expected an array");
        for (const json& op : f.at("opcodes"))
            fault.opcodes.push_back(
                static_cast<std::uint8_t>(Number(op, where + ".opcodes", 0xFF)));
    }
    Read(f, "atCommand", fault.atCommand, where);
    Read(f, "occurrence", fault.occurrence, where);
    Read(f, "afterPrints", fault.afterPrints, where);
    fault.duration = Duration(f, where, defaultCount);
    return fault;
}

// Follows the same two-step key check as the SCSI faults, but works with the kind's name, because
// the payload is also read differently for each kind.
LptFault ParseLptFault(const json& f, const std::string& where) {
    OnlyKeys(f,
             {"kind", "count", "forever", "untilRetry", "header", "code", "codes", "reply",
              "replies", "bytes", "atRequest", "atBlock", "atByte", "afterPrints"},
             where);
    const std::string kind = Kind(f, "status", where);
    // The array behind this list lives as long as `common`, so it can be handed to each of the
    // calls below.
    const std::initializer_list<const char*> common = {
        "kind", "count", "forever", "untilRetry", "atRequest", "atBlock", "atByte", "afterPrints"};
    // An unknown kind matches none of these branches and falls through to the last else of the
    // second chain, which reports it.
    if (kind == "status")
        OnlyKindKeys(f, common, {"header", "code"}, kind, where);
    else if (kind == "alternate")
        OnlyKindKeys(f, common, {"header", "codes"}, kind, where);
    else if (kind == "raw")
        OnlyKindKeys(f, common, {"reply", "replies"}, kind, where);
    else if (kind == "partial")
        OnlyKindKeys(f, common, {"bytes"}, kind, where);
    else if (kind == "silent" || kind == "stall")
        OnlyKindKeys(f, common, {}, kind, where);
    LptFault fault;
    // Used when a status or alternate fault gives no header of its own. Raw faults bring their
    // bytes complete and may not carry the key.
    std::array<std::uint8_t, 3> header{0x00, 0x00, 0x03};
    if (f.contains("header")) header = Code(f.at("header"), where + ".header");
    if (kind == "status") {
        fault.kind = LptFaultKind::Status;
        if (!f.contains("code")) Fail(where, "a status fault needs \"code\"");
        fault.replies.push_back(StatusReply(Code(f.at("code"), where + ".code"), header));
    } else if (kind == "alternate") {
        fault.kind = LptFaultKind::Alternate;
        if (!f.contains("codes") || !f.at("codes").is_array() || f.at("codes").empty())
            Fail(where, "an alternate fault needs a list \"codes\"");
        // Yields one reply per code, in list order, all with the same header. The list is known to
        // be non-empty here.
        for (const json& c : f.at("codes"))
            fault.replies.push_back(StatusReply(Code(c, where + ".codes"), header));
    } else if (kind == "raw") {
        fault.kind = LptFaultKind::Raw;
        // Both keys may be given together: "reply" A with "replies" B and C gives A, B, C.
        if (f.contains("reply")) fault.replies.push_back(Hex(f.at("reply"), where + ".reply"));
        if (f.contains("replies")) {
            if (!f.at("replies").is_array()) Fail(where + ".replies", "expected an array");
            for (const json& r : f.at("replies"))
                fault.replies.push_back(Hex(r, where + ".replies"));
        }
        // Tests the collected result and not the keys, so an empty "replies" list is refused too.
        if (fault.replies.empty()) Fail(where, "a raw fault needs \"reply\" or \"replies\"");
        for (const auto& r : fault.replies)
            if (r.size() > 256) Fail(where, "a reply is at most 256 bytes");
    } else if (kind == "silent") {
        fault.kind = LptFaultKind::Silent;
    } else if (kind == "stall") {
        fault.kind = LptFaultKind::Stall;
    } else if (kind == "partial") {
        fault.kind = LptFaultKind::Partial;
        Read(f, "bytes", fault.bytes, where);
        // Tests the value after reading, so an explicit 0 is refused as well.
        if (fault.bytes == 0) Fail(where, "a partial fault needs \"bytes\" > 0");
    } else {
        Fail(where + ".kind", "unknown kind " + kind);
    }
    Read(f, "atRequest", fault.atRequest, where);
    Read(f, "atBlock", fault.atBlock, where);
    Read(f, "atByte", fault.atByte, where);
    Read(f, "afterPrints", fault.afterPrints, where);
    // A partial fault goes on without limit by default; the others happen once.
    const std::int64_t defaultCount = fault.kind == LptFaultKind::Partial ? -1 : 1;
    fault.duration = Duration(f, where, defaultCount);
    return fault;
}

// `out` arrives holding the defaults, and each field is passed as its own fallback or left
// untouched.
void ParseScsi(const json& s, ScsiScenario& out) {
    const std::string where = "scsi";
    OnlyKeys(s,
             {"vendor", "product", "revision", "address", "capabilities", "freeMemory",
              "busyPollsAfterPrint", "busyMsAfterPrint", "faults"},
             where);
    // The widths 8, 16 and 4 are those of the fields `ScsiPrinter::Inquiry` copies; change them
    // only together.
    out.vendor = Text(s, "vendor", out.vendor, 8, where);
    out.product = Text(s, "product", out.product, 16, where);
    out.revision = Text(s, "revision", out.revision, 4, where);
    if (s.contains("address")) {
        const json& a = s.at("address");
        // A partial address is allowed: the parts not named keep their defaults.
        OnlyKeys(a, {"port", "path", "target", "lun"}, where + ".address");
        Read(a, "port", out.address.portNumber, where + ".address");
        Read(a, "path", out.address.pathId, where + ".address");
        Read(a, "target", out.address.targetId, where + ".address");
        Read(a, "lun", out.address.lun, where + ".address");
    }
    if (s.contains("capabilities")) {
        const json& c = s.at("capabilities");
        OnlyKeys(c, {"maximumTransferLength", "maximumPhysicalPages", "alignmentMask"},
                 where + ".capabilities");
        Read(c, "maximumTransferLength", out.capabilities.maximumTransferLength,
             where + ".capabilities");
        Read(c, "maximumPhysicalPages", out.capabilities.maximumPhysicalPages,
             where + ".capabilities");
        Read(c, "alignmentMask", out.capabilities.alignmentMask, where + ".capabilities");
    }
    Read(s, "freeMemory", out.freeMemory, where);
    Read(s, "busyPollsAfterPrint", out.busyPollsAfterPrint, where);
    Read(s, "busyMsAfterPrint", out.busyMsAfterPrint, where);
    if (s.contains("faults")) {
        if (!s.at("faults").is_array()) Fail(where + ".faults", "expected an array");
        std::size_t i = 0;
        // The index goes into the path, so a bad count in the third fault is reported at
        // "scsi.faults[2].count".
        for (const json& f : s.at("faults"))
            out.faults.push_back(ParseScsiFault(f, where + ".faults[" + std::to_string(i++) + "]"));
    }
}

void ParseLpt(const json& l, LptScenario& out) {
    const std::string where = "lpt";
    OnlyKeys(l, {"deviceId", "ecp", "busyRepliesAfterPrint", "busyMsAfterPrint", "faults"}, where);
    if (l.contains("deviceId")) {
        const json& id = l.at("deviceId");
        // Three cases differ here: an absent key keeps the default, null leaves the printer
        // without a device ID, and a string replaces it.
        if (id.is_null())
            out.deviceId.reset();
        else if (id.is_string() && id.get<std::string>().size() <= 1000)
            out.deviceId = id.get<std::string>();
        else
            Fail(where + ".deviceId", "expected null or a string of at most 1000 bytes");
    }
    out.ecp = Flag(l, "ecp", out.ecp, where);
    Read(l, "busyRepliesAfterPrint", out.busyRepliesAfterPrint, where);
    Read(l, "busyMsAfterPrint", out.busyMsAfterPrint, where);
    if (l.contains("faults")) {
        if (!l.at("faults").is_array()) Fail(where + ".faults", "expected an array");
        std::size_t i = 0;
        for (const json& f : l.at("faults"))
            out.faults.push_back(ParseLptFault(f, where + ".faults[" + std::to_string(i++) + "]"));
    }
}

}  // namespace

// Builds the eight-byte reply: two fixed bytes, the header, then the code, although the code is
// the first parameter. Code 01 02 03 with header 00 00 03 gives E4 72 00 00 03 01 02 03.
std::vector<std::uint8_t> StatusReply(std::array<std::uint8_t, 3> code,
                                      std::array<std::uint8_t, 3> header) {
    return {0xE4, 0x72, header[0], header[1], header[2], code[0], code[1], code[2]};
}

// Both sections are optional, so an empty object gives the default scenario. On an error the
// partly filled scenario is dropped with the exception.
Scenario ParseScenario(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw Error::Input(std::string("scenario: ") + e.what());
    }
    if (!document.is_object()) Fail("scenario", "expected an object");
    OnlyKeys(document, {"scsi", "lpt"}, "scenario");
    Scenario scenario;
    // Turns exceptions of the JSON library into the same error type as `Fail` uses, so callers
    // need not know the library.
    try {
        if (document.contains("scsi")) ParseScsi(document.at("scsi"), scenario.scsi);
        if (document.contains("lpt")) ParseLpt(document.at("lpt"), scenario.lpt);
    } catch (const json::exception& e) {
        throw Error::Input(std::string("scenario: ") + e.what());
    }
    return scenario;
}

Scenario LoadScenario(const std::filesystem::path& path) {
    // A regular file of a few kilobytes, opened without waiting for a FIFO's writer.
    constexpr std::uintmax_t kLargestScenario = 1 << 20;
    // This descriptor serves only to inspect the file. `O_NOCTTY` keeps a terminal from becoming
    // the controlling one, and `O_CLOEXEC` keeps the descriptor out of started programs.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw Error::Input(path.string() + ": cannot be read: " + std::strerror(errno));
    struct stat info {};
    // A failed `fstat` counts as not regular, so `info` is used further on only when it was
    // filled.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) throw Error::Input(path.string() + ": not a scenario file (not a regular file)");
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestScenario)
        throw Error::Input(path.string() + ": too large for a scenario file");
    std::ifstream in(path);
    if (!in) throw Error::Input(path.string() + ": cannot be read");
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts off what was not read, for instance after the file shrank; the zero bytes left in the
    // buffer would otherwise reach the JSON parser.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseScenario(text);
}

}  // namespace luma::sim
