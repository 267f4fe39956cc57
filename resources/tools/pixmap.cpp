/*
 * Parses one picture statement into its id and a 24-bit bitmap. CompilePixmap takes the id, the
 * opening brace, the palette and then the rows, turning characters into colours as each row
 * arrives, so a colour must be defined before the first row. Only after the closing brace and the
 * size checks does Dib24 lay out header and pixels.
 */
#include "pixmap.h"

#include <map>

namespace lumarc {

// Rows are indexed unchecked, so each must hold at least `width` pixels.
std::vector<std::uint8_t> Dib24(int width, const std::vector<std::vector<std::uint32_t>>& rows) {
    const int height = static_cast<int>(rows.size());
    // Rounds the row up to a multiple of 4: width 5 gives 15 bytes, stored as 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> out;
    for (std::uint32_t v :
         {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        PutLe(out, v, 4);
    PutLe(out, 1, 2);   // planes
    PutLe(out, 24, 2);  // bits per pixel
    for (std::uint32_t v : {0u, static_cast<std::uint32_t>(stride * height), 0u, 0u, 0u, 0u})
        PutLe(out, v, 4);
    // The positive height in the header means bottom-up, so the last row goes first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb =
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            out.push_back(static_cast<std::uint8_t>(rgb));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
        for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::pair<std::uint32_t, std::vector<std::uint8_t>> CompilePixmap(Lexer& lex, bool square32) {
    Token id = Expect(lex, Token::Number);
    if (id.value < 1 || id.value > 0xFFFF) Fail(lex.File(), id.line, "picture id is 1..65535");
    Expect(lex, Token::Open);
    std::map<char, std::uint32_t> palette;
    std::vector<std::vector<std::uint32_t>> rows;
    std::size_t width = 0;
    while (true) {
        Token t = lex.Next();
        if (t.kind == Token::Close) break;
        if (t.kind != Token::String) Fail(lex.File(), t.line, "expected a palette entry or a row");
        // A one-character string not followed by a number is a row, so pictures one pixel wide
        // still parse.
        if (rows.empty() && t.text.size() == 1 && lex.Peek().kind == Token::Number) {
            Token color = lex.Next();
            if (color.value < 0 || color.value > 0xFFFFFF)
                Fail(lex.File(), color.line, "colour is 0xRRGGBB");
            if (!palette.emplace(t.text[0], static_cast<std::uint32_t>(color.value)).second)
                Fail(lex.File(), t.line, "palette character defined twice");
            continue;
        }
        // Width 0 means no row has been read yet; the first row sets it.
        if (t.text.empty() || (width && t.text.size() != width))
            Fail(lex.File(), t.line, "every row has the same number of pixels");
        width = t.text.size();
        std::vector<std::uint32_t> row;
        for (char c : t.text) {
            auto color = palette.find(c);
            if (color == palette.end())
                Fail(lex.File(), t.line, std::string("no colour for '") + c + "'");
            row.push_back(color->second);
        }
        rows.push_back(std::move(row));
        if (rows.size() > 4096) Fail(lex.File(), t.line, "picture too tall");
    }
    if (rows.empty()) Fail(lex.File(), id.line, "a picture has at least one row");
    // With both limits at 4096, stride * height stays within 12288 * 4096 = 50331648, which fits
    // an int.
    if (width > 4096) Fail(lex.File(), id.line, "picture too wide");
    if (square32 && (width != 32 || rows.size() != 32))
        Fail(lex.File(), id.line, "an icon is 32 x 32 pixels");
    return {static_cast<std::uint32_t>(id.value), Dib24(static_cast<int>(width), rows)};
}

}  // namespace lumarc
