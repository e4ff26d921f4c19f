#pragma once
#include <QFont>
#include <QStringList>

#include "core/ProductInfo.h"

// The interface font at a pixel height, with the fallbacks of ProductInfo.
inline QFont uiFont(int pixelSize)
{
    QFont font;
    QStringList families;
    for (const char *family : ProductInfo::kUiFontFamilies)
        families << QString::fromUtf8(family);
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

// Places a top-level window in the middle of its screen: left = (screen width -
// width) / 2, top = (screen height - height) / 2, halves taken toward zero.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
inline void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}
