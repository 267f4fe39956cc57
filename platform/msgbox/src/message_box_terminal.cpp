/*
 * Puts a message box to a person as text and turns the typed reply into a button. The streams are
 * chosen once, at construction: the terminal device, or standard input and error, or a pair given
 * by the caller. Answer prints the box, then repeats the prompt until a trimmed, lower-case reply
 * names exactly one button, is empty, or the input ends. The mutex is held for the whole exchange,
 * so other threads wait their turn.
 */
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/services/message_box_service.h"
#include "platform/services/text.h"

namespace luma::msgbox {
namespace {

// Match compares replies with these labels, so changing one also changes what a person may type.
const char* LabelOf(int answer) {
    switch (answer) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        case IDTRYAGAIN:
            return "Try Again";
        case IDCONTINUE:
            return "Continue";
        default:
            return "?";
    }
}

const char* IconOf(UINT style) {
    // The icon is a number within the mask, not separate bits: 0x30 is the exclamation, not 0x10
    // and 0x20 together.
    switch (style & MB_ICONMASK) {
        case MB_ICONSTOP:
            return "[x] ";
        case MB_ICONQUESTION:
            return "[?] ";
        case MB_ICONEXCLAMATION:
            return "[!] ";
        case MB_ICONINFORMATION:
            return "[i] ";
        default:
            return "";
    }
}

std::string Lower(std::string text) {
    // The cast matters for UTF-8 bytes, as tolower is undefined for negative values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r");
    // A reply of blanks only becomes empty and so picks the default button.
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The button a reply names: its number, or the start of its label when only
// one label starts that way. 0 when it names none.
int Match(const std::string& reply, const std::vector<int>& buttons) {
    // With two buttons the limit is '3', so "1" and "2" count as numbers and "9" goes on to the
    // labels.
    if (reply.size() == 1 && reply[0] >= '1' && reply[0] < static_cast<char>('1' + buttons.size()))
        return buttons[static_cast<std::size_t>(reply[0] - '1')];
    int found = 0;
    for (int button : buttons) {
        std::string label = Lower(LabelOf(button));
        // The reply must not be empty, as an empty one starts every label; Answer handles that
        // case first.
        if (label.compare(0, reply.size(), reply) == 0) {
            // "c" starts both Cancel and Continue and gives 0, while "cont" gives IDCONTINUE.
            if (found) return 0;
            found = button;
        }
    }
    return found;
}

}  // namespace

// The two file streams are owned; in and out only point at the streams in use.
struct TerminalResponder::Streams {
    std::ifstream ttyIn;
    std::ofstream ttyOut;
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
};

TerminalResponder::TerminalResponder() : streams_(std::make_unique<Streams>()) {
    streams_->ttyIn.open("/dev/tty");
    streams_->ttyOut.open("/dev/tty");
    // Both directions must open, or neither is used, so question and reply stay on the same pair.
    if (streams_->ttyIn.is_open() && streams_->ttyOut.is_open()) {
        streams_->in = &streams_->ttyIn;
        streams_->out = &streams_->ttyOut;
    } else {
        streams_->in = &std::cin;
        streams_->out = &std::cerr;
    }
}

TerminalResponder::TerminalResponder(std::istream& in, std::ostream& out)
    : streams_(std::make_unique<Streams>()) {
    // Only the addresses are kept, so the caller's streams must outlive the responder.
    streams_->in = &in;
    streams_->out = &out;
}

// Defined here because unique_ptr needs the complete Streams type to delete it.
TerminalResponder::~TerminalResponder() = default;

int TerminalResponder::Answer(const MessageBoxRecord& box) {
    std::lock_guard lock(mutex_);  // one person, one question at a time
    std::ostream& out = *streams_->out;
    std::istream& in = *streams_->in;
    const auto buttons = ButtonsOf(box.style);
    // The shift turns the style into an index: MB_DEFBUTTON2 is 0x100 and gives 1. An index past
    // the last button falls back to the first.
    std::size_t defaultIndex = (box.style & MB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.size()) defaultIndex = 0;

    std::ostringstream choices;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i) choices << "  ";
        choices << (i + 1) << ") " << LabelOf(buttons[i]);
        if (i == defaultIndex) choices << " (default)";
    }
    out << "\n== " << ToUtf8(box.caption) << " ==\n"
        << IconOf(box.style) << ToUtf8(box.text) << "\n";
    for (;;) {
        out << choices.str() << " > " << std::flush;
        std::string reply;
        if (!std::getline(in, reply)) {
            out << "\n";
            return CloseAnswerOf(box.style);
        }
        reply = Lower(Trim(reply));
        if (reply.empty()) return buttons[defaultIndex];
        // No button has the value 0, so 0 means no match and the question is asked again.
        if (int button = Match(reply, buttons)) return button;
        out << "Please answer with one of the buttons.\n";
    }
}

}  // namespace luma::msgbox
