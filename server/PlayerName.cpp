/*
 * Decides whether a name may be shown, giving the first reason against it. The bytes are decoded
 * to code points first, and every later check works on those, so length means characters rather
 * than bytes.
 */
#include "server/PlayerName.h"

#include <cstdint>
#include <vector>

namespace {

// Decodes strict UTF-8 (no overlong forms, no surrogates); false on any fault.
bool Decode(const std::string& s, std::vector<char32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; a continuation byte in this place
        // gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) return false;
        // The mask keeps the lead byte's payload bits: 0xC3 0xA9 gives 3, then 3 * 64 + 0x29 =
        // 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // The smallest code point each length may carry: 0xC0 0x80 decodes to 0, below 0x80, and
        // is refused as overlong.
        static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

bool Control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Unicode's format characters (Cf), line and paragraph separators, and the private-use and
// unassigned-by-design ranges: invisible, or able to turn the text around them.
bool Formatting(char32_t c) {
    // The test against 0xfffe catches the last two code points of every plane, such as 0x1ffff.
    return c == 0xad || (c >= 0x600 && c <= 0x605) || c == 0x61c || c == 0x6dd || c == 0x70f || c == 0x180e ||
           (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
           c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) || (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000 ||
           (c >= 0xe0000 && c <= 0xe007f) || (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe ||
           (c >= 0x1d173 && c <= 0x1d17a);
}

bool Space(char32_t c) {
    return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

}  // namespace

std::optional<std::string> PlayerName::Refusal(const std::string& name) {
    std::vector<char32_t> cps;
    if (!Decode(name, cps)) return "the name is not UTF-8";
    // A letter followed by a combining accent counts as two. The lower bound also guarantees that
    // front() and back() below exist.
    if (cps.size() < 3 || cps.size() > 16) return "the name must have 3 to 16 characters";
    for (char32_t c : cps)
        if (Control(c) || Formatting(c)) return "the name has a control or formatting character";
    // Spaces inside the name are allowed.
    if (Space(cps.front()) || Space(cps.back())) return "the name starts or ends with a space";
    return std::nullopt;
}
