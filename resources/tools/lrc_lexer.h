// The tokens of a resource script (.lrc) and the little helpers every
// statement compiler of lumarc shares.
#pragma once

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumarc {

// One token with the line it starts on. text holds a number as spelled, a name, or a string with
// its escapes resolved; value is meaningful for Number alone.
struct Token {
    // Expect() uses these values as an index into its list of names, so the two must keep the same
    // order.
    enum Kind { Number, String, Name, Open, Close, End } kind;
    std::string text;
    long long value = 0;
    int line = 0;
};

// Reports an error by throwing, with "file:line: " before the message. Being noreturn, it lets
// Utf8ToUtf16 leave cp and n unset in the branch that fails.
[[noreturn]] inline void Fail(const std::string& file, int line, const std::string& what) {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Appends one code point, not UTF-8 bytes. Above 0xFFFF it becomes a surrogate pair: U+1F600
// leaves 0xF600 after the subtraction, giving 0xD83D and 0xDE00.
inline void AppendUtf8AsUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Decodes one character per turn: the lead byte gives the length n and the top bits, and each
// following byte adds six more. file and line serve only the error messages.
inline std::u16string Utf8ToUtf16(const std::string& s, const std::string& file, int line) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            Fail(file, line, "invalid UTF-8 in string");
        }
        // Must come before the inner loop, which reads n - 1 bytes beyond i.
        if (i + n > s.size()) Fail(file, line, "truncated UTF-8 in string");
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) Fail(file, line, "invalid UTF-8 in string");
            // For the bytes C3 A9, cp starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        AppendUtf8AsUtf16(out, cp);
        i += n;
    }
    return out;
}

// Splits a script into tokens on demand. Its only changing state is pos_ and line_, which is why
// Peek() can undo a read by restoring those two.
class Lexer {
  public:
    Lexer(std::string text, std::string file) : text_(std::move(text)), file_(std::move(file)) {}

    // Skips blanks, then chooses the token by its first character. At the end of the text it
    // returns End, and does so again on further calls.
    Token Next() {
        SkipSpace();
        // line_ is read after SkipSpace, so the token carries the line it stands on and not that
        // of the token before.
        Token t{Token::End, "", 0, line_};
        if (pos_ >= text_.size()) return t;
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            t.kind = Token::Open;
            return t;
        }
        if (c == '}') {
            ++pos_;
            t.kind = Token::Close;
            return t;
        }
        if (c == '"') return ReadString();
        // A lone '-' also goes this way and fails there as a bad number.
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return ReadNumber();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            t.kind = Token::Name;
            t.text = text_.substr(start, pos_ - start);
            return t;
        }
        Fail(file_, line_, std::string("unexpected character '") + c + "'");
    }

    // The next token without taking it.
    Token Peek() {
        // Scans the token in full and rewinds. line_ must be restored too, or newlines skipped on
        // the way would be counted twice. A malformed token throws here already.
        const size_t pos = pos_;
        const int line = line_;
        Token t = Next();
        pos_ = pos;
        line_ = line;
        return t;
    }

    const std::string& File() const { return file_; }

  private:
    // Commas count as blanks, so "7, 24" and "7 24" read alike. A '#' comment stops before its
    // newline, which the next turn of the loop then counts.
    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Takes the whole run of letters and digits before converting, so that 0x1F stays in one
    // piece.
    Token ReadNumber() {
        Token t{Token::Number, "", 0, line_};
        size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        t.text = text_.substr(start, pos_ - start);
        try {
            size_t used = 0;
            // Base 0 lets the prefix decide: 0x10 is 16 and 010 is octal 8. A value too large for
            // long long throws and ends in the same error as a misspelled one.
            t.value = std::stoll(t.text, &used, 0);
            // Rejects leftovers: "12ab" converts as 12 with two of four characters used.
            if (used != t.text.size()) throw std::invalid_argument("");
        } catch (const std::exception&) {
            Fail(file_, line_, "bad number '" + t.text + "'");
        }
        return t;
    }

    // Expects pos_ on the opening quote and leaves it behind the closing one. Characters are read
    // directly, so commas and '#' inside a string are kept. Since a string cannot span lines,
    // line_ needs no update here.
    Token ReadString() {
        Token t{Token::String, "", 0, line_};
        ++pos_;
        std::string raw;
        while (true) {
            if (pos_ >= text_.size()) Fail(file_, t.line, "unterminated string");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c == '\n') Fail(file_, t.line, "newline in string");
            if (c != '\\') {
                raw.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) Fail(file_, t.line, "unterminated escape");
            char e = text_[pos_++];
            switch (e) {
                case '"':
                    raw.push_back('"');
                    break;
                case '\\':
                    raw.push_back('\\');
                    break;
                case 'n':
                    raw.push_back('\n');
                    break;
                case 't':
                    raw.push_back('\t');
                    break;
                case 'r':
                    raw.push_back('\r');
                    break;
                case '0':
                    raw.push_back('\0');
                    break;
                case 'x':
                case 'u': {
                    size_t digits = e == 'x' ? 2 : 4;
                    if (pos_ + digits > text_.size()) Fail(file_, t.line, "short escape");
                    unsigned long cp = std::stoul(text_.substr(pos_, digits), nullptr, 16);
                    pos_ += digits;
                    // Encode as UTF-8 so that the whole string converts in one pass.
                    if (cp < 0x80) {
                        raw.push_back(static_cast<char>(cp));
                    } else if (cp < 0x800) {
                        raw.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                        raw.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    } else {
                        raw.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                        raw.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                        raw.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    }
                    break;
                }
                default:
                    Fail(file_, t.line, std::string("unknown escape \\") + e);
            }
        }
        t.text = raw;
        return t;
    }

    std::string text_;
    std::string file_;
    // Offset in bytes of the next unread character.
    size_t pos_ = 0;
    int line_ = 1;
};

// Appends the low width bytes of v, lowest first, and drops the rest without notice. Callers
// therefore check the range beforehand.
inline void PutLe(std::vector<std::uint8_t>& out, unsigned long long v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Takes the next token and fails unless it is of the wanted kind; the error names what was
// expected and the line of the token found.
inline Token Expect(Lexer& lex, Token::Kind kind) {
    Token t = lex.Next();
    if (t.kind != kind) {
        static const char* names[] = {"a number", "a string", "a name", "'{'", "'}'", "more"};
        Fail(lex.File(), t.line, std::string("expected ") + names[kind]);
    }
    return t;
}

}  // namespace lumarc
