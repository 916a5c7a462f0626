/*
 * Reads and writes tag-delimited elements and provides small conversions between text and numbers
 * or colours. The anonymous helper locate does the shared walk for both readers: parseXML searches
 * with findNoCase, elementView with an exact byte search, and parseXqFastStringXML hands its
 * buffer's string to elementView. Both readers take a 1-based start position, convert it to a
 * 0-based index, and after a hit set it to closeStart + 2, which as a 1-based position is the '/'
 * of the closing tag. On a miss they return empty text and leave the position alone. XMLentry
 * builds the element form the readers expect, with no escaping of the value.
 */
#include "documents/xml_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvora {

namespace {

std::string openTag(std::string_view name) {
    std::string t;
    t.reserve(name.size() + 2);
    t += '<';
    t += name;
    t += '>';
    return t;
}

std::string closeTag(std::string_view name) {
    std::string t;
    t.reserve(name.size() + 3);
    t += "</";
    t += name;
    t += '>';
    return t;
}

// Shared walk: find the opening tag from `from` (0-based), then the closing
// tag after it. Returns false when either is missing.
template <typename Find>
bool locate(std::string_view name, std::string_view text, std::size_t from, Find find,
            std::size_t& valueStart, std::size_t& closeStart) {
    // The closing tag is searched only from the end of the opening tag, so a value never overlaps
    // its own opening tag and a nested element of the same name ends at the first closing tag.
    const std::string open = openTag(name);
    const std::size_t o = find(text, open, from);
    if (o == std::string_view::npos) return false;
    valueStart = o + open.size();
    const std::size_t c = find(text, closeTag(name), valueStart);
    if (c == std::string_view::npos) return false;
    closeStart = c;
    return true;
}

std::size_t findExact(std::string_view hay, std::string_view needle, std::size_t from) noexcept {
    return hay.find(needle, from);
}

// 0 and 1 both mean the start, and negative positions are treated as the start too.
std::size_t startIndex(int position) {
    return position <= 1 ? 0 : static_cast<std::size_t>(position - 1);
}

} // namespace

std::string replaceAllNoCase(std::string_view text, std::string_view find, std::string_view replacement) {
    // An empty find would match at every index without advancing, so the text is returned
    // unchanged instead.
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = findNoCase(text, find, from);
        if (p == std::string_view::npos) break;
        out.append(text.substr(from, p - from));
        out.append(replacement);
        // The search continues after the matched text in the original, so inserted replacement
        // text is never searched again.
        from = p + find.size();
    }
    out.append(text.substr(from));
    return out;
}

// Only spaces and tabs are skipped, and there is no exponent: "12abc" gives 12, "-.5" gives -0.5,
// and "-" or "." gives 0.
double textValue(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value += (text[i++] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    if (!any) return 0;
    return negative ? -value : value;
}

long long textIntValue(std::string_view text) noexcept {
    const double v = textValue(text);
    // The clamp keeps the cast below in the long long range; inside it the cast truncates toward
    // zero, so "-3.7" gives -3.
    if (v >= 9.2e18) return 9'200'000'000'000'000'000LL;
    if (v <= -9.2e18) return -9'200'000'000'000'000'000LL;
    return static_cast<long long>(v);
}

std::string zeroPadded(long long value, int width) {
    // The magnitude is padded and the sign put in front afterwards: (-42, 5) gives "-00042", and a
    // width at or below the digit count adds nothing.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string parseXML(std::string_view name, std::string_view text) {
    int position = 0;
    return parseXML(name, text, position);
}

std::string parseXML(std::string_view name, std::string_view text, int& position) {
    std::size_t valueStart = 0, closeStart = 0;
    if (!locate(name, text, startIndex(position), findNoCase, valueStart, closeStart)) return {};
    // Example: "<a>x</a>" finds the opening tag at index 0 and the closing tag at 4, so position
    // becomes 6 and the next call searches from index 5.
    position = static_cast<int>(closeStart) + 2;
    return std::string(text.substr(valueStart, closeStart - valueStart));
}

std::string parseXqFastStringXML(std::string_view name, const XqFastString& buffer) {
    int position = 0;
    return parseXqFastStringXML(name, buffer, position);
}

std::string parseXqFastStringXML(std::string_view name, const XqFastString& buffer, int& position) {
    std::size_t p = position < 0 ? 0 : static_cast<std::size_t>(position);
    const std::string_view value = elementView(name, buffer.GetString(), p);
    position = static_cast<int>(p);
    return std::string(value);
}

std::string_view elementView(std::string_view name, std::string_view buffer, std::size_t& position) {
    std::size_t valueStart = 0, closeStart = 0;
    // Here position is a size_t, so 0 is tested explicitly before subtracting 1.
    if (!locate(name, buffer, position == 0 ? 0 : position - 1, findExact, valueStart, closeStart)) return {};
    position = closeStart + 2;
    return buffer.substr(valueStart, closeStart - valueStart);
}

std::string XMLentry(std::string_view name, std::string_view value) {
    std::string out = openTag(name);
    out += value;
    out += closeTag(name);
    return out;
}

std::string XMLentry(std::string_view name, long long value) {
    return XMLentry(name, std::to_string(value));
}

std::string RGB2text(RGBColor colour) {
    return std::to_string(colour.r) + "/" + std::to_string(colour.g) + "/" + std::to_string(colour.b);
}

RGBColor Text2RGB(std::string_view text) {
    int parts[3] = {0, 0, 0};
    std::size_t from = 0;
    // Fields after the third are ignored, and the loop stops at the last field; "300/-5" gives
    // {255, 0, 0}.
    for (int k = 0; k < 3 && from <= text.size(); ++k) {
        const std::size_t slash = text.find('/', from);
        const auto field =
            text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        // Each field is read by textIntValue, so "12abc" counts as 12 and an empty field as 0.
        parts[k] = static_cast<int>(std::clamp<long long>(textIntValue(field), 0, 255));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return {parts[0], parts[1], parts[2]};
}

std::string FormatBasePairNumber(long long n) {
    if (n < 1000) return std::to_string(n) + " bp";
    // Rounded to whole kilobases: 1500 gives "2 kb", and 999 600 gives "1000 kb".
    if (n < 1'000'000) return std::to_string(std::llround(static_cast<double>(n) / 1000.0)) + " kb";
    if (n < 1'000'000'000) {
        // One significant digit and its power of ten, e.g. 5000 kb -> "5E3".
        const double kb = static_cast<double>(n) / 1000.0;
        int exponent = static_cast<int>(std::floor(std::log10(kb)));
        // Example: 9 600 000 gives kb = 9600, exponent 3 and mantissa llround(9.6) = 10, which the
        // carry below turns into "1E4 kb".
        long long mantissa = std::llround(kb / std::pow(10.0, exponent));
        if (mantissa >= 10) {
            mantissa /= 10;
            ++exponent;
        }
        return std::to_string(mantissa) + "E" + std::to_string(exponent) + " kb";
    }
    return {};
}

} // namespace kelvora
