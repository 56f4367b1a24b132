#include "pinyin.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace pinyin {

namespace {

struct LetterRange {
    quint16 first;
    quint16 last;
    char letter;
};

// First-level GB2312 characters are sorted by pinyin; each letter owns a contiguous run of codes.
// X runs up to the character before 压 (D1B9) so that 选/学/雪/寻/迅 in row D1 still get "X".
constexpr std::array<LetterRange, 23> kRanges{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'}, {0xB6EA, 0xB7A1, 'E'},
    {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'}, {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'},
    {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'}, {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'},
    {0xC6DA, 0xC8BA, 'Q'}, {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
}};

char letterForCode(quint16 code) {
    for (const LetterRange& range : kRanges) {
        if (code >= range.first && code <= range.last)
            return range.letter;
    }
    return 0;
}

// One iconv descriptor per owner, so concurrent callers never share conversion state.
class Gb2312Encoder {
public:
    Gb2312Encoder() : cd_(iconv_open("GB2312", "UTF-32BE")) {
        if (cd_ == invalidDescriptor())
            qWarning("pinyin: iconv cannot convert to GB2312 (errno %d); Chinese characters give no initials", errno);
    }
    ~Gb2312Encoder() {
        if (cd_ != invalidDescriptor())
            iconv_close(cd_);
    }
    Gb2312Encoder(const Gb2312Encoder&) = delete;
    Gb2312Encoder& operator=(const Gb2312Encoder&) = delete;

    // The two-byte GB2312 code of a character, or nothing when the character has no double-byte code.
    std::optional<quint16> encode(char32_t ch) {
        if (cd_ == invalidDescriptor())
            return std::nullopt;
        char in[4] = {char((ch >> 24) & 0xFF), char((ch >> 16) & 0xFF), char((ch >> 8) & 0xFF), char(ch & 0xFF)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        const auto lead = static_cast<unsigned char>(out[0]);
        const auto trail = static_cast<unsigned char>(out[1]);
        if (sizeof out - outLeft != 2 || lead < 0xA1 || trail < 0xA1)
            return std::nullopt;
        return quint16(lead << 8 | trail);
    }

private:
    static iconv_t invalidDescriptor() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t cd_;
};

char asciiInitial(char32_t ch) {
    if (ch >= 'a' && ch <= 'z')
        return char(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return char(ch);
    return 0;
}

char initialOf(char32_t ch, std::optional<Gb2312Encoder>& encoder) {
    if (ch < 0x80)
        return asciiInitial(ch);
    if (!encoder)
        encoder.emplace();
    const std::optional<quint16> code = encoder->encode(ch);
    return code ? letterForCode(*code) : 0;
}

} // namespace

QString initial(char32_t ch) {
    std::optional<Gb2312Encoder> encoder;
    const char letter = initialOf(ch, encoder);
    return letter ? QString(QChar(letter)) : QString();
}

QString initials(const QString& text) {
    QString result;
    std::optional<Gb2312Encoder> encoder; // opened only once a non-ASCII character turns up
    for (const char32_t ch : text.toUcs4()) {
        if (const char letter = initialOf(ch, encoder))
            result.append(QChar(letter));
    }
    return result;
}

} // namespace pinyin
