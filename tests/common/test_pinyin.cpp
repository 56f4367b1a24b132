#include "common/pinyin.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <iconv.h>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct CharCase {
    const char* text;
    const char* initial;
};

// First and last first-level character of every letter, with the row-D1 X characters that follow 玄.
const CharCase kBoundaries[] = {
    {"啊", "A"}, {"澳", "A"}, {"芭", "B"}, {"怖", "B"}, {"擦", "C"}, {"错", "C"}, {"搭", "D"}, {"堕", "D"}, {"蛾", "E"},
    {"贰", "E"}, {"发", "F"}, {"咐", "F"}, {"噶", "G"}, {"过", "G"}, {"哈", "H"}, {"祸", "H"}, {"击", "J"}, {"骏", "J"},
    {"喀", "K"}, {"阔", "K"}, {"垃", "L"}, {"络", "L"}, {"妈", "M"}, {"穆", "M"}, {"拿", "N"}, {"诺", "N"}, {"哦", "O"},
    {"沤", "O"}, {"啪", "P"}, {"瀑", "P"}, {"期", "Q"}, {"群", "Q"}, {"然", "R"}, {"弱", "R"}, {"撒", "S"}, {"所", "S"},
    {"塌", "T"}, {"唾", "T"}, {"挖", "W"}, {"误", "W"}, {"昔", "X"}, {"玄", "X"}, {"选", "X"}, {"学", "X"}, {"雪", "X"},
    {"寻", "X"}, {"迅", "X"}, {"压", "Y"}, {"孕", "Y"}, {"匝", "Z"}, {"座", "Z"},
};

void PrintTo(const CharCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" -> \"" << c.initial << '"';
}

class PinyinBoundary : public ::testing::TestWithParam<CharCase> {};

TEST_P(PinyinBoundary, CharacterGivesItsRangeLetter) {
    const QString text = QString::fromUtf8(GetParam().text);
    const QString expected = QString::fromUtf8(GetParam().initial);
    EXPECT_EQ(pinyin::initials(text), expected) << GetParam().text;
    EXPECT_EQ(pinyin::initial(text.toUcs4().at(0)), expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(FirstLevelRanges, PinyinBoundary, ::testing::ValuesIn(kBoundaries));

const CharCase kTexts[] = {
    {"", ""},
    {"货品仓库", "HPCK"},
    {"中文", "ZW"},
    {"联想A1电脑", "LXA1DN"},
    {"a中", "AZ"}, // a leading ASCII letter must not shift the characters after it
    {"abcXYZ 0123456789", "ABCXYZ0123456789"},
    {"学习用品", "XXYP"},
    {"螺丝M8×20（镀锌）", "LSM820DX"}, // the multiplication sign and full-width brackets give nothing
    {" \t-_.,;:!?@#$%&*()[]{}<>/\\|'\"`~+=^", ""},
    {"ＡＢＣａｂｃ１２３", ""}, // full-width letters and digits are not ASCII
    {"，。、；：？！“”（）【】《》　", ""},
    {"αβγАБВあいうアイウ", ""}, // Greek, Cyrillic and kana: in GB2312, but not Chinese characters
    {"éàüǎ", ""},               // pinyin tone letters are GB2312 symbols, not ASCII letters
    {"亍丌齄", ""},             // second-level GB2312: ordered by radical, no reliable pinyin
    {"學區盜", ""},             // not in GB2312 at all (GBK-only codes must not fall into a range)
    {"😀𠀀", ""},                // outside the BMP
};

class PinyinText : public ::testing::TestWithParam<CharCase> {};

TEST_P(PinyinText, InitialsOfText) {
    EXPECT_EQ(pinyin::initials(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().initial))
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, PinyinText, ::testing::ValuesIn(kTexts));

TEST(PinyinInitials, LoneSurrogatesAndControlCharactersGiveNothing) {
    QString text;
    text.append(QChar(0xD800)).append(QChar(u'中')).append(QChar(0xDC00)).append(QChar(0)).append(QChar(0x7F));
    EXPECT_EQ(pinyin::initials(text), QStringLiteral("Z"));
    EXPECT_TRUE(pinyin::initial(0).isEmpty());
    EXPECT_TRUE(pinyin::initial(0x110000).isEmpty());
}

TEST(PinyinInitials, EveryUnifiedIdeographGivesOneValidLetterOrNothing) {
    const QString allowed = QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");
    QString all;
    int lettered = 0;
    for (char32_t ch = 0x4E00; ch <= 0x9FA5; ++ch) {
        const QString one = pinyin::initial(ch);
        ASSERT_LE(one.size(), 1) << std::hex << unsigned(ch);
        if (!one.isEmpty()) {
            ASSERT_TRUE(allowed.contains(one)) << std::hex << unsigned(ch) << " gave " << one.toStdString();
            ++lettered;
        }
        all.append(QChar(char16_t(ch)));
    }
    EXPECT_EQ(lettered, 3755); // exactly the first-level characters

    const QString joined = pinyin::initials(all);
    EXPECT_EQ(joined.size(), lettered);
    EXPECT_FALSE(joined.contains(QChar(0)));
}

// Walks the GB2312 code table itself: first-level characters are sorted by pinyin, so their letters may only rise
// and every letter must appear; second-level characters give nothing.
TEST(PinyinInitials, GbTableOrderIsRespected) {
    iconv_t cd = iconv_open("UTF-32BE", "GB2312");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    auto decode = [cd](unsigned code) -> char32_t {
        char in[2] = {char(code >> 8), char(code & 0xFF)};
        unsigned char out[4] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 2;
        size_t outLeft = 4;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 0)
            return 0;
        return char32_t(out[0]) << 24 | char32_t(out[1]) << 16 | char32_t(out[2]) << 8 | out[3];
    };

    QChar previous(u'A');
    std::set<char16_t> seen;
    int firstLevel = 0;
    int secondLevel = 0;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const unsigned code = lead << 8 | trail;
            const char32_t ch = decode(code);
            if (ch == 0)
                continue;
            const QString letter = pinyin::initial(ch);
            if (code <= 0xD7F9) {
                ++firstLevel;
                ASSERT_EQ(letter.size(), 1) << std::hex << code;
                ASSERT_GE(letter.at(0), previous) << std::hex << code;
                previous = letter.at(0);
                seen.insert(letter.at(0).unicode());
            } else {
                ++secondLevel;
                EXPECT_TRUE(letter.isEmpty()) << std::hex << code;
            }
        }
    }
    iconv_close(cd);
    EXPECT_EQ(firstLevel, 3755);
    EXPECT_EQ(secondLevel, 3008);
    EXPECT_EQ(seen.size(), 23u);
}

TEST(PinyinInitials, ConcurrentCallersGetTheSameResult) {
    const QString text = QStringLiteral("联想A1电脑货品仓库学选雪，ＡＢ");
    const QString expected = QStringLiteral("LXA1DNHPCKXXX");
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (pinyin::initials(text) != expected)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}

} // namespace
