/*
 * Tests display::setDisplayMode against a scripted xrandr. FakeXrandr installs a runner through
 * display::setRunner that records each program call and answers the query and the mode change with
 * fixed codes. DisplayVariable sets DISPLAY for the test. The expected path is a query, then a
 * mode change on the first connected output; any failure gives false, and without an X display no
 * call is made.
 */
#include "platform/display.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets or clears DISPLAY for one test and puts the old value back.
class DisplayVariable {
public:
    // A null value unsets DISPLAY, and any other value sets it, including an empty one.
    explicit DisplayVariable(const char* value)
        : m_old(qgetenv("DISPLAY")), m_wasSet(qEnvironmentVariableIsSet("DISPLAY")) {
        if (value)
            qputenv("DISPLAY", value);
        else
            qunsetenv("DISPLAY");
    }
    // m_wasSet tells an unset variable from one set to empty, which the saved bytes alone cannot
    // do.
    ~DisplayVariable() {
        if (m_wasSet)
            qputenv("DISPLAY", m_old);
        else
            qunsetenv("DISPLAY");
    }

private:
    QByteArray m_old;
    bool m_wasSet;
};

struct Call {
    QString program;
    QStringList args;
};

// Answers `xrandr --query` and the mode change from a script and records every call.
class FakeXrandr {
public:
    // The listing is handed out only when the query code is 0, and every call other than the query
    // returns modeCode.
    FakeXrandr(int queryCode, QString listing, int modeCode)
        : m_queryCode(queryCode), m_listing(std::move(listing)), m_modeCode(modeCode) {
        display::setRunner([this](const QString& program, const QStringList& args, QString* output) {
            calls.push_back({program, args});
            if (args == QStringList{"--query"}) {
                if (output)
                    *output = m_queryCode == 0 ? m_listing : QString();
                return m_queryCode;
            }
            return m_modeCode;
        });
    }
    // The empty runner stops later calls from reaching this object once it is destroyed.
    ~FakeXrandr() { display::setRunner({}); }
    std::vector<Call> calls;

private:
    int m_queryCode;
    QString m_listing;
    int m_modeCode;
};

// eDP-1 is disconnected, so HDMI-1 is the first connected output; DP-2 is also connected but comes
// later.
const QString twoOutputs = "Screen 0: minimum 8 x 8, current 1920 x 1080, maximum 32767 x 32767\n"
                           "eDP-1 disconnected (normal left inverted right x axis y axis)\n"
                           "HDMI-1 connected primary 1920x1080+0+0 (normal left inverted right) 527mm x 296mm\n"
                           "   1920x1080     60.00*+\n"
                           "   800x600       60.32\n"
                           "DP-2 connected 1280x1024+1920+0 (normal left inverted right) 0mm x 0mm\n";

TEST(Display, SetsTheModeOfTheFirstConnectedOutput) {
    DisplayVariable display(":0");
    FakeXrandr xrandr(0, twoOutputs, 0);
    EXPECT_TRUE(display::setDisplayMode(800, 600));
    ASSERT_EQ(xrandr.calls.size(), 2u);
    EXPECT_EQ(xrandr.calls[0].program, "xrandr");
    EXPECT_EQ(xrandr.calls[0].args, QStringList{"--query"});
    EXPECT_EQ(xrandr.calls[1].program, "xrandr");
    // The mode is written as widthxheight, so 800 and 600 give 800x600.
    EXPECT_EQ(xrandr.calls[1].args, QStringList({"--output", "HDMI-1", "--mode", "800x600"}));
}

TEST(Display, ReportsFailureWhenTheModeCannotBeSet) {
    struct Case {
        const char* name;
        int queryCode;
        QString listing;
        int modeCode;
        size_t calls;
    };
    // A failed query, or a listing with no connected output, stops after the query with 1 call; a
    // refused mode still makes 2.
    const Case cases[] = {
        {"xrandr missing", -1, twoOutputs, 0, 1},
        {"query fails", 1, twoOutputs, 0, 1},
        {"no connected output", 0, "Screen 0: minimum 8 x 8\nVGA-1 disconnected (normal)\n", 0, 1},
        {"mode refused", 0, twoOutputs, 1, 2},
    };
    // DISPLAY is set once for all cases, and each case gets a fresh FakeXrandr, so its call count
    // starts at zero.
    DisplayVariable display(":0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeXrandr xrandr(c.queryCode, c.listing, c.modeCode);
        EXPECT_FALSE(display::setDisplayMode(1024, 768));
        EXPECT_EQ(xrandr.calls.size(), c.calls);
    }
}

TEST(Display, WithoutAnXDisplayNothingRuns) {
    // An unset DISPLAY and an empty one both count as no display.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(value ? "DISPLAY empty" : "DISPLAY unset");
        DisplayVariable display(value);
        FakeXrandr xrandr(0, twoOutputs, 0);
        EXPECT_FALSE(display::setDisplayMode(1024, 768));
        EXPECT_TRUE(xrandr.calls.empty());
    }
}

} // namespace
