/*
 * Builds the About box with fixed pixel geometry: the product name in large blue italic, the build
 * text, two link labels that open the ProductInfo addresses through the desktop, and a sunken
 * black panel holding the picture. Each show logs through FormActivate, and OK accepts the dialog.
 * productPicture paints in an 89-unit square scaled to the smaller side and centred across the
 * width, so it works at any size.
 */
#include "app/shell/About.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "core/DiagLog.h"
#include "core/ProductInfo.h"
#include "app/page/UiFont.h"

namespace {

QLabel *linkLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The href is a placeholder: activating the link only emits linkActivated, which the
    // constructor routes to the slot that opens the real address. The text is HTML-escaped so its
    // characters show as written.
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff;\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TAboutBox::TAboutBox(const QString &buildText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    LogMessage("AboutBox - Construct");
    setWindowTitle(tr("關於"));
    setFont(uiFont(12));
    setFixedSize(412, 195);

    Label1 = new QLabel(QStringLiteral("Dayvane"), this);
    Label1->setGeometry(8, 16, 177, 40);
    Label1->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(35);
    title.setBold(true);
    title.setItalic(true);
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: #0000ff;"));

    BuildLabel = new QLabel(buildText, this);
    BuildLabel->setGeometry(20, 136, 136, 16);
    BuildLabel->setFont(uiFont(13));
    BuildLabel->setStyleSheet(QStringLiteral("color: #008000;"));

    Label5 = linkLabel(tr("請拜訪我們的網域位置"), this);
    Label5->move(200, 152);
    connect(Label5, &QLabel::linkActivated, this, &TAboutBox::Label5Click);
    Label6 = linkLabel(tr("傳送電子郵件給我們"), this);
    Label6->move(200, 168);
    connect(Label6, &QLabel::linkActivated, this, &TAboutBox::Label6Click);

    auto *panel3 = new QFrame(this);
    panel3->setGeometry(200, 8, 177, 89);
    panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel3->setStyleSheet(QStringLiteral("background: black;"));
    Image1 = new QLabel(panel3);
    // contentsRect leaves out the sunken frame, so the picture is drawn at exactly the inner size.
    Image1->setGeometry(panel3->contentsRect());
    Image1->setPixmap(productPicture(Image1->width(), Image1->height()));

    OKBtn = new QPushButton(tr("確定"), this);
    OKBtn->setGeometry(350, 160, 57, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TAboutBox::OKBtnClick);

    centreOnScreen(this);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The base handler runs first; FormActivate then runs on every show, not only the first.
    QDialog::showEvent(event);
    FormActivate();
}

void TAboutBox::FormActivate()
{
    LogMessage("AboutBox - FormActivate");
}

void TAboutBox::OKBtnClick()
{
    accept();
}

void TAboutBox::Label5Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(ProductInfo::kWebAddress)));
}

void TAboutBox::Label6Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(ProductInfo::kMailAddress)));
}

QPixmap productPicture(int width, int height)
{
    // A calendar leaf under a weather vane: the diary that turns with the days.
    QPixmap picture(width, height);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Worked numbers: a 177×89 pixmap gives s = 1 and a shift of (177 − 89)/2 = 44, centring the
    // square; there is no vertical shift, so a taller pixmap leaves space below.
    const qreal s = qMin(width, height) / 89.0;
    p.translate((width - 89 * s) / 2, 0);
    p.scale(s, s);
    // leaf
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(QRectF(18, 30, 53, 52), 5, 5);
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(QRectF(18, 30, 53, 14), 5, 5);
    // A plain rectangle over the band's lower half squares off its bottom corners, leaving only
    // the top ones round.
    p.drawRect(QRectF(18, 38, 53, 6));
    p.setBrush(QColor(90, 90, 90));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            p.drawRect(QRectF(24 + j * 11, 50 + i * 10, 7, 6));
    p.setBrush(QColor(240, 190, 40));
    // Drawn over the grey grid: row 1, column 2 (24 + 2×11 = 46, 50 + 10 = 60) is the one cell
    // shown in yellow.
    p.drawRect(QRectF(46, 60, 7, 6));
    // vane
    p.setPen(QPen(QColor(240, 190, 40), 2));
    p.drawLine(QPointF(44.5, 30), QPointF(44.5, 8));
    // The pole used a 2-unit pen; the filled shapes after it take no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 40));
    QPainterPath arrow;
    // Two subpaths, each closed when filled: a thin head from 26 to 62 with a barb up to (56, 9),
    // and a tail wedge at the left; the rectangle after fills the shaft.
    arrow.moveTo(26, 14);
    arrow.lineTo(62, 14);
    arrow.lineTo(56, 9);
    arrow.moveTo(26, 14);
    arrow.lineTo(22, 9);
    arrow.lineTo(30, 14);
    arrow.lineTo(22, 19);
    p.drawPath(arrow);
    p.drawRect(QRectF(28, 13, 34, 2));
    p.drawEllipse(QPointF(44.5, 8), 2.5, 2.5);
    return picture;
}
