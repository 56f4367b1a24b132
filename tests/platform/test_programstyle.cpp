#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The programs' style reads a bar's overflow icon only when it is drawn: drawn, it is Fusion's own picture.
TEST(ProgramStyle, ABarsOverflowIconIsFusionsOwnWhenDrawn) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        SCOPED_TRACE(int(which));
        for (const int side : {16, 32}) {
            const QImage drawn = qApp->style()->standardIcon(which).pixmap(side, side).toImage();
            const QImage own = fusion->standardIcon(which).pixmap(side, side).toImage();
            ASSERT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), own.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

} // namespace
