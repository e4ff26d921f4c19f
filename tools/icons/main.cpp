// dayvane-icons DIR: draws the six day icon pictures img1.BMP ... img6.BMP
// into DIR: a sun, a heart, a star, a rain cloud, a flower and a gift.
//
// Each picture is 24 x 24 pixels, a 24-bit Windows bitmap, on a plain magenta
// background. The calendar and the buttons take the colour of the top-left
// pixel as transparent, so the shapes are drawn smooth and then cut at half
// coverage: no edge pixel is a blend with the background colour.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Both pixel loops and both images use this size, while the drawings use fixed coordinates centred
// on (12, 12), so changing it does not scale them.
constexpr int kSize = 24;
// Magenta is the transparency key: uncovered pixels get it, and so does pixel (0, 0) in draw.
const QColor kBackground(255, 0, 255);

using Drawing = std::function<void(QPainter &)>;

// Round caps and joins give rounded line ends and corners; outlines are 1.2 units wide unless a
// width is given.
QPen outline(const QColor &colour, qreal width = 1.2)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void sun(QPainter &p)
{
    p.setPen(outline(QColor(230, 140, 0), 2.0));
    for (int i = 0; i < 8; ++i) {
        // Eight rays 45 degrees apart, from radius 7.5 to 10.5. With y growing downward, i = 2
        // gives the ray from (12, 19.5) to (12, 22.5).
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a)),
                   QPointF(12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a)));
    }
    p.setPen(outline(QColor(230, 140, 0)));
    p.setBrush(QColor(255, 210, 0));
    p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
}

void heart(QPainter &p)
{
    QPainterPath path;
    // Starts at the bottom tip. The left lobe runs up to the dip at (12, 7), and the right lobe
    // mirrors it about x = 12 back to the tip.
    path.moveTo(12, 20.5);
    path.cubicTo(3, 14, 1.5, 9, 4, 5.5);
    path.cubicTo(6.5, 2.5, 10.5, 3.5, 12, 7);
    path.cubicTo(13.5, 3.5, 17.5, 2.5, 20, 5.5);
    path.cubicTo(22.5, 9, 21, 14, 12, 20.5);
    p.setPen(outline(QColor(150, 0, 30)));
    p.setBrush(QColor(225, 30, 60));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 180));
    p.drawEllipse(QPointF(7.5, 7.5), 1.6, 1.6);
}

void star(QPainter &p)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Points alternate between the outer and inner radius, 36 degrees apart, starting straight
        // up. Centred at y = 12.6, the top point sits at 2.1 and the two lower points near 21.1.
        const double r = i % 2 == 0 ? 10.5 : 4.3;
        const double a = -M_PI / 2 + i * M_PI / 5;
        points << QPointF(12 + r * std::cos(a), 12.6 + r * std::sin(a));
    }
    p.setPen(outline(QColor(190, 120, 0)));
    p.setBrush(QColor(255, 200, 40));
    p.drawPolygon(points);
}

void rainCloud(QPainter &p)
{
    p.setPen(outline(QColor(40, 110, 220), 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7 + i * 5, 17), QPointF(5.5 + i * 5, 21.5));
    QPainterPath cloud;
    // Winding fill keeps the overlaps of the ellipses and rectangle solid; simplified() merges
    // them into one outline, so the pen strokes only the cloud's outer edge, not the seams.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QPointF(8, 11), 5, 4.5);
    cloud.addEllipse(QPointF(13, 8.5), 6, 5.5);
    cloud.addEllipse(QPointF(17.5, 11.5), 4.5, 4);
    cloud.addRect(QRectF(6, 11, 13, 4.5));
    cloud = cloud.simplified();
    p.setPen(outline(QColor(90, 100, 120)));
    p.setBrush(QColor(200, 210, 225));
    p.drawPath(cloud);
}

void flower(QPainter &p)
{
    p.setPen(outline(QColor(30, 130, 40), 1.8));
    p.drawLine(QPointF(12, 14), QPointF(12, 22.5));
    p.setBrush(QColor(60, 170, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15, 19), 2.6, 1.4);
    p.setPen(outline(QColor(180, 40, 130)));
    p.setBrush(QColor(245, 120, 200));
    for (int i = 0; i < 5; ++i) {
        // Five petals 72 degrees apart around (12, 8.5), the first straight up; the centre disc
        // drawn after them covers their inner ends.
        const double a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(12 + 4.6 * std::cos(a), 8.5 + 4.6 * std::sin(a)), 3.2, 3.2);
    }
    p.setPen(outline(QColor(190, 120, 0)));
    p.setBrush(QColor(255, 215, 60));
    p.drawEllipse(QPointF(12, 8.5), 2.4, 2.4);
}

void gift(QPainter &p)
{
    p.setPen(outline(QColor(20, 80, 140)));
    p.setBrush(QColor(60, 150, 230));
    p.drawRect(QRectF(4.5, 10.5, 15, 11));
    p.drawRect(QRectF(3.5, 7.5, 17, 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 50, 60));
    // Without a pen and drawn after the body and lid, the ribbon crosses both as one strip.
    p.drawRect(QRectF(10.5, 7.5, 3, 14));
    p.setPen(outline(QColor(200, 30, 40), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 5), 2.8, 2);
    p.drawEllipse(QPointF(15, 5), 2.8, 2);
}

QImage draw(const Drawing &drawing)
{
    QImage shape(kSize, kSize, QImage::Format_ARGB32);
    // Starting transparent lets alpha record coverage; the braces end the painter before its
    // pixels are read.
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing(painter);
    }
    // Cut at half coverage onto the background; covered pixels keep their
    // colour at full strength.
    QImage picture(kSize, kSize, QImage::Format_RGB888);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QColor c = QColor::fromRgba(shape.pixel(x, y));
            // An edge pixel of alpha 200 keeps its colour at full strength; one of alpha 100
            // becomes magenta.
            picture.setPixelColor(x, y, c.alpha() >= 128 ? QColor(c.red(), c.green(), c.blue()) : kBackground);
        }
    }
    // Keeps the key pixel magenta even where a shape reaches the corner.
    picture.setPixelColor(0, 0, kBackground);
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so no display is needed; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dayvane-icons DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The order sets the file numbers: sun is img1.BMP, gift is img6.BMP.
    const Drawing drawings[6] = {sun, heart, star, rainCloud, flower, gift};
    for (int i = 0; i < 6; ++i) {
        const QString path = dir + QStringLiteral("/img%1.BMP").arg(i + 1);
        // Stops at the first file that cannot be written, with exit status 1; files already
        // written stay.
        if (!draw(drawings[i]).save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
