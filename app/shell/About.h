#pragma once
// TAboutBox: the product's name, build and two links to the maker.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QString &buildText, QWidget *parent = nullptr);

    void FormActivate();
    void OKBtnClick();
    void Label5Click(); // the maker's web site
    void Label6Click(); // a new mail to the maker

    QLabel *Label1 = nullptr;
    QLabel *BuildLabel = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *OKBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The product picture of the About box and the program's icon.
class QPixmap;
QPixmap productPicture(int width, int height);
