// Byte-buffer text for long sequences and file contents. The counts are kept
// with the text so that length queries on a long target cost nothing. Sequence
// data is plain ASCII, so byte and character positions coincide. Positions are
// 1-based; searches return 0 when nothing is found.
#pragma once

#include <string>
#include <string_view>

namespace kelvora {

class XqFastString {
  public:
    XqFastString() = default;
    explicit XqFastString(std::string text) : mb(std::move(text)) {}
    virtual ~XqFastString() = default;

    void AppendString(std::string_view text) { mb.append(text); }
    XqFastString& operator+=(std::string_view text) {
        mb.append(text);
        return *this;
    }
    const std::string& GetString() const noexcept { return mb; }
    operator const std::string&() const noexcept { return mb; }
    void reset(std::string text) { mb = std::move(text); }

    int Length() const noexcept { return static_cast<int>(mb.size()); }
    int TotalLength() const noexcept { return static_cast<int>(mb.size()); }

    // Case-sensitive search of text from start (1-based).
    int inStr(int start, std::string_view text) const noexcept;
    // Number of characters that occur in set (case-sensitive).
    int CharSetCount(std::string_view set) const noexcept;
    // Bytes start..start+length-1; a start below 1 becomes 1 and shortens the
    // length by the same amount; a range running past the end stops there.
    XqFastString mid(int start, int length) const;
    std::string midText(int start, int length) const;
    // Keeps only the bytes that occur in set, in order.
    void RestrictToCharSet(std::string_view set);
    // Replaces every occurrence of find (case-sensitive).
    void ReplaceAll(std::string_view find, std::string_view replacement);

  protected:
    std::string mb;
};

// The same buffer whose mid operations count characters; for plain ASCII
// sequence data the two coincide.
class XqFastDNA : public XqFastString {
  public:
    using XqFastString::XqFastString;
    XqFastDNA mid(int start, int length) const;
};

} // namespace kelvora
