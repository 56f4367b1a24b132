#include "widgets/windowregistry.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Five windows A…E in that order; each says when it is made and what it finds of the others as it is made.
class Order : public ::testing::Test {
protected:
    void SetUp() override {
        QList<forms::Entry> order;
        for (const QString& name : names) {
            order << forms::Entry{name, [this, name] {
                                      made << name;
                                      for (const QString& other : names)
                                          if (other != name && forms::object(other))
                                              foundWhileMade[name] << other;
                                      auto* w = new QWidget;
                                      w->setObjectName(name);
                                      return w;
                                  }};
        }
        m_order = order;
    }
    void TearDown() override { forms::clear(); }

    const QStringList names{"A", "B", "C", "D", "E"};
    QStringList made;
    QHash<QString, QStringList> foundWhileMade;
    QList<forms::Entry> m_order;
};

QStringList objectNames(const QList<QWidget*>& windows) {
    QStringList out;
    for (const QWidget* w : windows)
        out << w->objectName();
    return out;
}

// Registered, nothing is made; a window reached is made with every one before it, in order, and once.
TEST_F(Order, AWindowReachedIsMadeWithEveryOneBeforeItInOrder) {
    struct Case {
        const char* reached;
        QStringList made;
    };
    const QList<Case> cases = {{"A", {"A"}}, {"C", {"A", "B", "C"}}, {"E", {"A", "B", "C", "D", "E"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reached);
        made.clear();
        forms::registerAll(m_order);
        EXPECT_EQ(forms::names(), names);
        EXPECT_TRUE(made.isEmpty());
        EXPECT_TRUE(forms::createdWindows().isEmpty());
        QWidget* w = forms::window(QLatin1String(c.reached));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.reached);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(objectNames(forms::createdWindows()), c.made);
        EXPECT_EQ(forms::window(QLatin1String(c.reached)), w); // reached again, the same window
        EXPECT_EQ(made, c.made);
    }
}

// The rest is made one window at a time from where reaching stopped; each window, made late or all at once, finds
// exactly the windows before it.
TEST_F(Order, TheRestIsMadeOneAtATimeAndEachWindowFindsOnlyThoseBeforeIt) {
    const QHash<QString, QStringList> before{
        {"B", {"A"}}, {"C", {"A", "B"}}, {"D", {"A", "B", "C"}}, {"E", {"A", "B", "C", "D"}}};
    forms::registerAll(m_order);
    ASSERT_NE(forms::object("B"), nullptr);
    for (const QStringList& expected :
         {QStringList{"A", "B", "C"}, QStringList{"A", "B", "C", "D"}, QStringList{"A", "B", "C", "D", "E"}}) {
        EXPECT_TRUE(forms::createNext());
        EXPECT_EQ(made, expected);
    }
    EXPECT_FALSE(forms::createNext());
    EXPECT_EQ(foundWhileMade, before);

    made.clear();
    foundWhileMade.clear();
    forms::createAll(m_order);
    EXPECT_EQ(made, names);
    EXPECT_EQ(foundWhileMade, before);
    EXPECT_FALSE(forms::createNext());
}

// A window not yet made that is replaced is made once, in its place in the order; one made is made afresh.
TEST_F(Order, ReplacingAWindowNotYetMadeMakesItOnceInItsPlace) {
    forms::registerAll(m_order);
    QObject* c = forms::replace("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(made, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(foundWhileMade.value("C"), (QStringList{"A", "B"}));
    EXPECT_EQ(forms::object("C"), c);
    EXPECT_TRUE(forms::createNext());
    EXPECT_EQ(made, (QStringList{"A", "B", "C", "D"}));
    while (forms::createNext()) {
    }
    QObject* again = forms::replace("C");
    EXPECT_NE(again, c);
    EXPECT_EQ(forms::object("C"), again);
    EXPECT_EQ(made, (QStringList{"A", "B", "C", "D", "E", "C"}));
}

} // namespace
